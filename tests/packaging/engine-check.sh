#!/usr/bin/env bash
# Checks that a built libxmltag.so classifies with the escaping engine its
# build asks for (ENGINE: sse2, neon or portable, decided by CMake from the
# target processor and XMLTAG_PORTABLE_ENGINE), by the instructions only
# that engine's classification leaves in the code: SSE2's movemask, NEON's
# table lookup and narrowing shift; the portable engine leaves neither. A
# build that silently falls back to the portable engine, or never gets the
# option that forces it, writes the same bytes and differs only in speed.
# OBJDUMP is the tool chain's own, which reads the target's code.
#
#   engine-check.sh OBJDUMP LIBRARY ENGINE
set -euo pipefail

objdump=$1
lib=$2
engine=$3
. "$(dirname "$0")/check.sh"

# "ENGINE NAME PATTERN": an instruction each engine's classification needs,
# and the mnemonics it is disassembled as (pmovmskb as vpmovmskb when the
# compiler may use AVX).
markers=("sse2 pmovmskb v?pmovmskb" "neon tbl tbl" "neon shrn shrn")

case $engine in
sse2 | neon | portable) ;;
*)
  echo "no engine named '$engine'" >&2
  exit 2
  ;;
esac

# The mnemonic of every instruction, one a line.
mnemonics=$("$objdump" -d --no-show-raw-insn "$lib" |
  awk -F '\t' '$1 ~ /^ *[0-9a-f]+: *$/ && NF >= 2 { split($2, m, " "); print m[1] }')
if [ -z "$mnemonics" ]; then
  echo "$objdump disassembled nothing of $lib" >&2
  exit 2
fi

for marker in "${markers[@]}"; do
  read -r of name pattern <<<"$marker"
  found=$(grep -c -x -E "$pattern" <<<"$mnemonics" || true)
  if [ "$of" = "$engine" ]; then
    ((found > 0)) && pass "$name: $found, as the $engine engine needs" ||
      fail "no $name: the $engine engine is not in the object"
  else
    ((found == 0)) && pass "no $name (the $of engine's)" ||
      fail "$found $name: the $of engine is in the object, not the $engine one"
  fi
done

if ((failures)); then
  echo "$failures check(s) failed for $lib: the build asks for the $engine engine"
  exit 1
fi
echo "$lib classifies with the $engine engine"
