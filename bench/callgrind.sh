#!/usr/bin/env bash
# Instructions per output byte for each writer, counted by callgrind over
# one whole document: a figure that stays the same from run to run, however
# busy the machine is.
#
#   bench/callgrind.sh BENCH_BINARY [--document=DOC] [--items=N]
set -euo pipefail

bench=$1
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for writer in $("$bench" --writers); do
  bytes=$(valgrind --tool=callgrind --toggle-collect=bench_once \
    --callgrind-out-file="$work/$writer.out" "$bench" --once="$writer" "$@" \
    2>/dev/null)
  instructions=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$work/$writer.out" |
    head -n 1 | awk '{ print $1 }')
  echo "$writer $instructions $bytes"
done | "$(dirname "$0")/report.sh" Ir/byte
