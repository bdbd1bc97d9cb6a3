#!/usr/bin/env bash
# Instructions each writer executes on AArch64 for one whole document,
# counted under qemu-aarch64 by the plugin bench/insn_count.c: a run that
# writes the document, less one that prepares the same documents and writes
# nothing. The same from run to run.
#
#   bench/qemu-count.sh PLUGIN AARCH64_BENCH_BINARY [--document=DOC] [--items=N]
set -euo pipefail

plugin=$1
bench=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the program's output to $work/out and its instruction count.
count() {
  qemu-aarch64 -L / -d plugin -D "$work/log" -plugin "$plugin" \
    "$bench" "$@" >"$work/out"
  sed -n 's/^instructions: //p' "$work/log"
}

setup=$(count --once=none "$@")
printf '%-10s %14s %10s %12s %14s\n' writer instructions bytes 'insn/byte' 'vs xmltag'
ours=
for writer in xmltag libxml2 tinyxml2 printf bound; do
  total=$(count --once="$writer" "$@")
  bytes=$(cat "$work/out")
  instructions=$((total - setup))
  per_byte=$(awk -v i="$instructions" -v b="$bytes" 'BEGIN { printf "%.2f", i / b }')
  [ -z "$ours" ] && ours=$per_byte
  ratio=$(awk -v p="$per_byte" -v o="$ours" 'BEGIN { printf "%.2fx", p / o }')
  printf '%-10s %14s %10s %12s %14s\n' "$writer" "$instructions" "$bytes" \
    "$per_byte" "$ratio"
done
