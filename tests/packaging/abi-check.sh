#!/usr/bin/env bash
# Checks a built libxmltag.so against what every caller and loader relies on:
# its ELF type, class and machine, SONAME, needed libraries, exported
# symbols and the absence of text relocations. The machine, the class (32
# or 64 bits) and the loader are learned from PROGRAM, any program built by
# the same tool chain, so this works for every architecture: it only reads
# the files. The exports must be exactly the functions of EXPORTS (the names
# cmake/xmltag.map exports, one a line), and the SONAME libxmltag.so.MAJOR,
# of the project's VERSION (project(VERSION) in CMakeLists.txt).
#
#   abi-check.sh LIBRARY PROGRAM EXPORTS VERSION [OBJECT...]
#
# OBJECTs are the library's own object files: none may hold a constructor
# or destructor (what the compiler's start files bring is the C runtime's).
set -euo pipefail

lib=$1
program=$2
exports_file=$3
soname_expected=libxmltag.so.${4%%.*}
shift 4
objects=("$@")
readelf=${READELF:-readelf}
. "$(dirname "$0")/check.sh"

elf_machine=$(elf_field "$program" Machine)
elf_class=$(elf_field "$program" Class)
loader=$("$readelf" -l "$program" |
  sed -n 's/.*\[Requesting program interpreter: \(.*\)\]/\1/p')
loader=${loader##*/}
if [ -z "$elf_machine" ] || [ -z "$loader" ]; then
  echo "cannot tell machine and loader from $program" >&2
  exit 2
fi

dynamic=$("$readelf" -d "$lib")
# On ppc64el readelf follows the visibility with the function's local entry
# point ("[<localentry>: 8]"), a column other machines lack: dropped, so
# that every row has the fields the reads below count.
dynsyms=$("$readelf" --dyn-syms -W "$lib" | sed 's/ \[[^]]*\]//')

field() { elf_field "$lib" "$1"; }

[[ $(field Type) == DYN* ]] && pass "shared object (ET_DYN)" ||
  fail "ELF type is '$(field Type)', expected DYN"
[[ $(field Machine) == "$elf_machine" ]] && pass "machine $elf_machine" ||
  fail "machine is '$(field Machine)', expected '$elf_machine'"
[[ $(field Class) == "$elf_class" ]] && pass "class $elf_class" ||
  fail "class is '$(field Class)', expected '$elf_class'"

soname=$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dynamic")
[[ $soname == "$soname_expected" ]] && pass "SONAME $soname" ||
  fail "SONAME is '$soname', expected $soname_expected"

needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
for lib_needed in $needed; do
  case $lib_needed in
  libc.so.6 | "$loader") pass "needs $lib_needed" ;;
  *) fail "needs $lib_needed; only libc.so.6 and $loader are allowed" ;;
  esac
done

if grep -q -E '\(TEXTREL\)|FLAGS.*TEXTREL' <<<"$dynamic"; then
  fail "has text relocations"
else
  pass "no text relocations"
fi

# The library's own code has nothing to run when it is loaded or unloaded.
for object in "${objects[@]}"; do
  if "$readelf" -S -W "$object" |
    grep -q -E '\.(init_array|fini_array|ctors|dtors)'; then
    fail "$(basename "$object") has constructors or destructors"
  else
    pass "$(basename "$object"): no constructors or destructors"
  fi
done

# Symbol table rows: Num: Value Size Type Bind Vis Ndx Name
exports=$(awk '$5 ~ /GLOBAL|WEAK/ && $7 != "UND" && $8 != "" {
                 sub(/@.*/, "", $8); print $4, $8 }' <<<"$dynsyms" | sort)
listed=$(cat "$exports_file")
of="the $(wc -l <<<"$listed") functions of $(basename "$exports_file")"
same_lines "exports exactly $of, with C names" \
  "exported symbols differ from $of (< listed, > exported):" \
  "$(sed 's/^/FUNC /' <<<"$listed" | sort)" "$exports"

# Anything of the C++ runtime, even an undefined reference, would tie the
# object to libstdc++ or libgcc_s at load time.
runtime=$(awk '{ print $8 }' <<<"$dynsyms" | sed 's/@.*//' |
  grep -E '^(_Z|__gxx_|_Unwind_|__cxa_(throw|begin|end|allocate|guard|atexit|pure))' || true)
[[ -z $runtime ]] && pass "no C++ runtime symbols" ||
  fail "refers to C++ runtime symbols: $(echo $runtime)"

if ((failures)); then
  echo "$failures check(s) failed for $lib"
  exit 1
fi
echo "all checks passed for $lib"
