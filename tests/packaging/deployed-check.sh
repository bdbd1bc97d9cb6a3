#!/bin/sh
# Run by the releases step (scripts/test-releases) inside sbuild's chroot,
# once the Debian package build of a release has built and run the suite
# less its `slow` tests: runs those (the canary among them: the library's
# own escaping against the release's GLib), then loads OBJECT, the library
# built on another machine, into the programs the build made (RUNPATH gives
# way to LD_LIBRARY_PATH) and into a GLib program that does not link it.
#
#   deployed-check.sh BUILD_DIR OBJECT
set -eu

build=$1
object=$2
deployed=$(dirname "$object")
glib=$(pkg-config --modversion glib-2.0)

echo "==> the slow tests under GLib $glib"
(cd "$build" && ctest -L slow --no-tests=error --output-on-failure -j "$(nproc)")

echo "==> the object built on another machine, under GLib $glib"
cd "$build/tests"
LD_LIBRARY_PATH=$deployed ldd ./xmltag_tests | grep -q " $object " || {
  echo "the deployed object was not the one loaded" >&2
  exit 1
}
for suite in xmltag_tests xmltag_glib_calls_tests xmltag_roundtrip_tests \
  xmltag_canary_tests; do
  LD_LIBRARY_PATH=$deployed "./$suite" >/dev/null || {
    echo "$suite failed with $object" >&2
    exit 1
  }
  echo "ok: $suite"
done
LD_LIBRARY_PATH=$deployed ./xmltag_c_consumer >/dev/null
./packaging/xmltag_dlopen_check "$object"
echo "the deployed object works with GLib $glib"
