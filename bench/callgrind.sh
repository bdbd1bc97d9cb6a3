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

printf '%-10s %14s %10s %12s %14s\n' writer instructions bytes 'Ir/byte' 'vs xmltag'
ours=
for writer in xmltag libxml2 tinyxml2 printf bound; do
  bytes=$(valgrind --tool=callgrind --toggle-collect=bench_once \
    --callgrind-out-file="$work/$writer.out" "$bench" --once="$writer" "$@" \
    2>/dev/null)
  instructions=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$work/$writer.out" |
    head -n 1 | awk '{ print $1 }')
  per_byte=$(awk -v i="$instructions" -v b="$bytes" 'BEGIN { printf "%.2f", i / b }')
  [ -z "$ours" ] && ours=$per_byte
  ratio=$(awk -v p="$per_byte" -v o="$ours" 'BEGIN { printf "%.2fx", p / o }')
  printf '%-10s %14s %10s %12s %14s\n' "$writer" "$instructions" "$bytes" \
    "$per_byte" "$ratio"
done
