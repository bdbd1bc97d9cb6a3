#!/usr/bin/env bash
# Checks the Debian packaging against the facts it repeats, whose one
# source is elsewhere in the tree (interface-check.sh holds its symbols
# file to the header):
#
#   debian-check.sh glib VERSION CONTROL_FILE
#     every dependency on libglib2.0-0 or libglib2.0-dev in debian/control
#     is versioned `(>= VERSION)`, VERSION being the oldest GLib supported
#     (XMLTAG_GLIB_MIN_VERSION in CMakeLists.txt), and both are there.
set -euo pipefail

fail() {
  echo "FAIL: $*"
  exit 1
}

case ${1:-} in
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
  echo "usage: $0 glib VERSION CONTROL_FILE" >&2
  exit 2
  ;;
esac
