#!/usr/bin/env bash
# Compares the public ABI of a built libxmltag.so (its exported functions and
# the types they take and return, as libabigail reads them from the debug
# information) with the one recorded in the repository.
#
#   abi-compare.sh LIBRARY RECORDED.abi            fails with abidiff's report
#   abi-compare.sh --write LIBRARY RECORDED.abi    records LIBRARY's ABI
set -euo pipefail

write=
if [ "${1:-}" = --write ]; then
  write=1
  shift
fi
lib=$1
recorded=$2
headers=$(cd "$(dirname "$0")/../include" && pwd)

dump() {
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs \
    --type-id-style hash --headers-dir "$headers" --drop-private-types \
    --out-file "$2" "$1"
}

if [ -n "$write" ]; then
  dump "$lib" "$recorded"
  echo "recorded the ABI of $lib in $recorded"
  exit 0
fi

[ -f "$recorded" ] || {
  echo "FAIL: no recorded ABI at $recorded (see README: changing the ABI)"
  exit 1
}
current=$(mktemp --suffix=.abi)
trap 'rm -f "$current"' EXIT
dump "$lib" "$current"

if report=$(abidiff --no-show-locs "$recorded" "$current"); then
  echo "ABI of $lib matches $recorded"
else
  status=$?
  echo "FAIL: the ABI of $lib differs from $recorded (abidiff status $status):"
  echo "$report"
  echo "If the change is intended, see README: changing the ABI."
  exit 1
fi
