#!/usr/bin/env bash
# Compares the public ABI of a built libxmltag.so (its exported functions and
# the types they take and return, as libabigail reads them from the debug
# information) with the one recorded in ABI_DIR for the object's own
# architecture, ABI_DIR/ARCH.abi (x86-64, aarch64, ...).
#
#   abi-compare.sh LIBRARY ABI_DIR            fails with abidiff's report
#   abi-compare.sh --write LIBRARY ABI_DIR    records LIBRARY's ABI
#
# Exits 77 (a skip) for an architecture it has no name for or no record
# of, and when this libabigail cannot read the record's format: only a
# real difference fails.
set -euo pipefail

write=
if [ "${1:-}" = --write ]; then
  write=1
  shift
fi
lib=$1
abi_dir=$2
headers=$(cd "$(dirname "$0")/../../include" && pwd)
. "$(dirname "$0")/check.sh"

# The architecture's name, from the object's ELF header.
machine=$(elf_field "$lib" Machine)
class=$(elf_field "$lib" Class)
case "$machine/$class" in
"Advanced Micro Devices X86-64/ELF64") arch=x86-64 ;;
"AArch64/ELF64") arch=aarch64 ;;
"ARM/ELF32") arch=armhf ;;
"IBM S/390/ELF64") arch=s390x ;;
"Intel 80386/ELF32") arch=i386 ;;
*)
  echo "SKIP: no name for the architecture $machine, $class"
  exit 77
  ;;
esac
recorded=$abi_dir/$arch.abi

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

if [ ! -f "$recorded" ]; then
  echo "SKIP: no ABI recorded for $arch ($recorded); the project records" \
    "those of the architectures it ships"
  exit 77
fi
if ! abidiff --no-show-locs "$recorded" "$recorded" >/dev/null 2>&1; then
  echo "SKIP: this libabigail ($(abidiff --version 2>&1 | head -n 1)) cannot" \
    "read $recorded; compare with the libabigail that wrote it"
  exit 77
fi
current=$(mktemp --suffix=.abi)
trap 'rm -f "$current"' EXIT
dump "$lib" "$current"

if report=$(abidiff --no-show-locs "$recorded" "$current"); then
  echo "ABI of $lib matches $recorded"
else
  status=$?
  echo "FAIL: the ABI of $lib differs from $recorded (abidiff status $status):"
  echo "$report"
  echo "If the change is intended, see CONTRIBUTING.md: changing the ABI."
  exit 1
fi
