#!/usr/bin/env bash
# Installs a configured build tree into a fresh prefix and builds two small
# programs against that prefix alone, one through pkg-config and one through
# find_package(xmltag), then runs them.
#
#   install-check.sh BUILD_DIR CONSUMER_SOURCE_DIR VERSION GLIB_MIN_VERSION
#
# VERSION is the project's (project(VERSION)), which names the object and
# its SONAME link and which xmltag.pc must give; GLIB_MIN_VERSION is the
# oldest GLib supported (XMLTAG_GLIB_MIN_VERSION), which xmltag.pc must
# require.
# CMAKE_GENERATOR, if set, is the generator for the find_package consumer.
# For a cross build, set XMLTAG_TOOLCHAIN (a CMake toolchain file),
# XMLTAG_EMULATOR (the command that runs target programs), CC (the target's
# C compiler), LDFLAGS (its linker flags) and PKG_CONFIG_LIBDIR (the
# target's .pc directories), and PKG_CONFIG_SYSROOT_DIR for a sysroot.
set -euo pipefail

build=$(cd "$1" && pwd)
consumer_src=$(cd "$2" && pwd)
version=$3
glib_min=$4
soname=libxmltag.so.${version%%.*}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

. "$(dirname "$0")/check.sh"
# The checks build on each other: the first to fail ends the run.
fail_fast=1

echo "==> install into $prefix"
cmake --install "$build" --prefix "$prefix"

object=$(find "$prefix" -name "$soname" -print -quit)
[ -n "$object" ] || fail "no $soname installed"
libdir=$(dirname "$object")
for file in "$libdir/libxmltag.so" "$libdir/$soname" \
  "$libdir/libxmltag.so.$version" "$prefix/include/xmltag.h" \
  "$libdir/pkgconfig/xmltag.pc" "$libdir/cmake/xmltag/xmltagConfig.cmake"; do
  [ -e "$file" ] || fail "missing $file"
done
[ -L "$libdir/libxmltag.so" ] && [ -L "$libdir/$soname" ] &&
  [ ! -L "$libdir/libxmltag.so.$version" ] ||
  fail "libxmltag.so and $soname must be links to libxmltag.so.$version"

# Nothing of the source or build tree may be needed from here on. (The
# object's debug information names its sources; only text is searched.)
cp "$consumer_src/consumer.c" "$consumer_src/CMakeLists.txt" "$work/"
leaks() {
  if grep -r -l -I -F -e "$build" -e "$(dirname "$consumer_src")" "$@" 2>/dev/null; then
    fail "refers to the build or source tree"
  fi
}
leaks "$prefix"

run() {
  # shellcheck disable=SC2086 # the emulator is a command with arguments
  LD_LIBRARY_PATH=$libdir ${XMLTAG_EMULATOR:-} "$@"
}

echo "==> pkg-config consumer"
export PKG_CONFIG_PATH=$libdir/pkgconfig
[[ $(pkg-config --modversion xmltag) == "$version" ]] ||
  fail "xmltag.pc gives version $(pkg-config --modversion xmltag), not $version"
requires=$(pkg-config --print-requires xmltag)
[[ $requires == "glib-2.0 >= $glib_min" ]] ||
  fail "xmltag.pc requires '$requires', not glib-2.0 >= $glib_min"
"$consumer_src/pkg-config-build.sh" "$work/consumer-pc" "$prefix"
run "$work/consumer-pc" >/dev/null || fail "pkg-config consumer"
echo "ok"

if [ -z "${XMLTAG_EMULATOR:-}" ]; then
  echo "==> pkg-config flags of an install under /usr (staged)"
  DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null
  staged_pc=$(dirname "$(find "$work/stage" -name xmltag.pc -print -quit)")
  usr_flags=$(PKG_CONFIG_PATH=$staged_pc pkg-config --cflags --libs xmltag)
  echo "pkg-config --cflags --libs xmltag: $usr_flags"
  # The system's own directories, which pkg-config leaves off; a relative
  # prefix would give them as paths it does not recognise.
  for flag in $usr_flags; do
    case $flag in
    -I/usr/include | -L/usr/lib | -L/usr/lib/*-linux-gnu* | *pkgconfig/..*)
      fail "names a system directory: $flag"
      ;;
    esac
  done
  echo "ok"
fi

echo "==> find_package consumer"
# Configured, built and run by ctest, with the generator CMAKE_GENERATOR
# names (the build tree's), or CMake's default.
# shellcheck disable=SC2086 # the emulator is a command with arguments
LD_LIBRARY_PATH=$libdir ctest --build-and-test "$work" "$work/build" \
  --build-generator "${CMAKE_GENERATOR:-Unix Makefiles}" \
  --build-options -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  ${XMLTAG_TOOLCHAIN:+-DCMAKE_TOOLCHAIN_FILE="$XMLTAG_TOOLCHAIN"} \
  --test-command ${XMLTAG_EMULATOR:-} "$work/build/consumer" \
  >"$work/consumer.log" 2>&1 || {
  cat "$work/consumer.log"
  fail "find_package consumer"
}
for generated in compile_commands.json build.ninja Makefile; do
  [ ! -e "$work/build/$generated" ] || leaks "$work/build/$generated"
done
echo "ok"

echo "installed tree works for both kinds of consumer"
