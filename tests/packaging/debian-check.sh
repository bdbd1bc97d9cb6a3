#!/usr/bin/env bash
# Checks the Debian packaging against the facts it repeats, whose one
# source is elsewhere in the tree (interface-check.sh holds its symbols
# file to the header):
#
#   debian-check.sh version VERSION DEBIAN_DIR
#     the packaging is of the project's VERSION (project(VERSION) in
#     CMakeLists.txt): the newest entry of debian/changelog is that version
#     upstream, and the runtime package is named after the SONAME its major
#     version gives (libxmltag.so.MAJOR, libxmltagMAJOR) in debian/control,
#     in its .install and .symbols files' names, and in what they say;
#   debian-check.sh glib VERSION CONTROL_FILE
#     every dependency on libglib2.0-0 or libglib2.0-dev in debian/control
#     is versioned `(>= VERSION)`, VERSION being the oldest GLib supported
#     (XMLTAG_GLIB_MIN_VERSION in CMakeLists.txt), and both are there.
set -euo pipefail

. "$(dirname "$0")/check.sh"
fail_fast=1

case ${1:-} in
version)
  version=$2 debian=$3
  major=${version%%.*}
  package=libxmltag$major soname=libxmltag.so.$major
  # The newest entry's [EPOCH:]UPSTREAM[-REVISION], as dpkg reads it; the
  # upstream part.
  changelog=$(dpkg-parsechangelog -l "$debian/changelog" -S Version)
  upstream=${changelog#*:}
  upstream=${upstream%-*}
  [[ $upstream == "$version" ]] ||
    fail "debian/changelog is at $changelog; the project is at $version"
  grep -qx "Package: $package" "$debian/control" ||
    fail "debian/control has no package $package (SONAME $soname)"
  grep -qE "^ *$package \(= \\\$\{binary:Version\}\)" "$debian/control" ||
    fail "libxmltag-dev does not depend on $package of its own version"
  symbols_head=$(head -n 1 "$debian/$package.symbols" 2>/dev/null || true)
  [[ $symbols_head == "$soname $package "* ]] ||
    fail "debian/$package.symbols does not start with '$soname $package'"
  grep -qF "/$soname*" "$debian/$package.install" 2>/dev/null ||
    fail "debian/$package.install does not install $soname"
  echo "ok: debian/ packages $version as $package, SONAME $soname"
  ;;
glib)
  version=$2
  # Every mention in a dependency field, comments aside; a longer name
  # such as libglib2.0-dev-bin is another package.
  deps=$(grep -v '^#' "$3" |
    grep -oE 'libglib2\.0-(0|dev)([^-+.a-z0-9][^,]*)?(,|$)' |
    sed -e 's/,$//' -e 's/[[:space:]]*$//' || true)
  for package in libglib2.0-0 libglib2.0-dev; do
    grep -q "^$package\\b" <<<"$deps" || fail "no dependency on $package"
  done
  while read -r dep; do
    [[ $dep == *" (>= $version)" ]] ||
      fail "'$dep' in $(basename "$3"); the oldest GLib supported is $version"
  done <<<"$deps"
  echo "ok: $(basename "$3") asks for GLib $version or later in" \
    "$(wc -l <<<"$deps") places"
  ;;
*)
  echo "usage: $0 version VERSION DEBIAN_DIR | glib VERSION CONTROL_FILE" >&2
  exit 2
  ;;
esac
