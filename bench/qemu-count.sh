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

writers=$(qemu-aarch64 -L / "$bench" --writers)
setup=$(count --once=none "$@")
for writer in $writers; do
  total=$(count --once="$writer" "$@")
  echo "$writer $((total - setup)) $(cat "$work/out")"
done | "$(dirname "$0")/report.sh" insn/byte
