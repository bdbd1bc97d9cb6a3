#!/bin/sh
# Builds the Meson project of this folder in a fresh directory, with the
# source tree linked in as its subproject subprojects/xmltag, and runs the
# program it makes.
#
#   meson-subproject.sh SOURCE_TREE
#
# MESON and CMAKE name the tools (default: from PATH); CC and CXX, if set,
# the compilers.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same consumer the install checks and the autopkgtest build.
cp "$here/meson.build" "$here/../consumer/consumer.c" "$work/"
mkdir "$work/subprojects"
ln -s "$tree" "$work/subprojects/xmltag"
# The CMake that Meson runs for the subproject.
printf "[binaries]\ncmake = '%s'\n" "${CMAKE:-cmake}" >"$work/native.ini"

meson=${MESON:-meson}
"$meson" setup --native-file "$work/native.ini" "$work/build" "$work" \
  >"$work/setup.log" 2>&1 || {
  cat "$work/setup.log"
  exit 1
}
grep 'CMake configuration' "$work/setup.log"
"$meson" compile -C "$work/build" -j 2
"$work/build/user"
echo "ok: xmltag built as a CMake subproject of a Meson project"
