#!/usr/bin/env bash
# Instructions per call of each case of xmltag_calls, the loop's own
# subtracted, and per byte of text for the text cases (1024 bytes, less the
# empty text element): on the host under callgrind, or, given qemu's plugin,
# on AArch64 under qemu-aarch64. Each figure is the difference between runs
# of 2000 and 1000 calls, over 1000: the same from run to run.
#
#   bench/calls.sh CALLS_BINARY                   x86-64, callgrind
#   bench/calls.sh CALLS_BINARY PLUGIN            AArch64, qemu-aarch64
set -euo pipefail

calls=$1
plugin=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {
  if [ -n "$plugin" ]; then
    qemu-aarch64 -L / -d plugin -D "$work/log" -plugin "$plugin" \
      "$calls" "$@" >/dev/null
    sed -n 's/^instructions: //p' "$work/log"
  else
    valgrind --tool=callgrind --callgrind-out-file="$work/out" \
      "$calls" "$@" >/dev/null 2>&1
    sed -n 's/^summary: *//p; s/^totals: *//p' "$work/out" | head -n 1 |
      awk '{ print $1 }'
  fi
}

if [ -n "$plugin" ]; then
  cases=$(qemu-aarch64 -L / "$calls" --cases)
else
  cases=$("$calls" --cases)
fi
for c in $cases; do
  echo "$c $(($(count "$c" 2000) - $(count "$c" 1000)))"
done | awk '
  { per[$1] = $2 / 1000; order[NR] = $1 }
  END {
    printf "%-24s %12s %10s\n", "case", "insn/call", "insn/byte"
    for (i = 1; i <= NR; i++) {
      c = order[i]
      if (c == "loop") continue
      cost = per[c] - per["loop"]
      if (c ~ /^text_/ && c != "text_element")
        printf "%-24s %12.1f %10.3f\n", c, cost, (per[c] - per["text_element"]) / 1024
      else
        printf "%-24s %12.1f\n", c, cost
    }
    printf "%-24s %12.1f\n", "(loop, subtracted)", per["loop"]
  }'
