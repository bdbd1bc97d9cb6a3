#!/usr/bin/env bash
# Reads lines of "WRITER INSTRUCTIONS BYTES", the first this library's, and
# prints them as a table with instructions per output byte and the ratio to
# this library's; the per-byte column is headed UNIT.
#
#   ... | bench/report.sh UNIT
set -euo pipefail

unit=$1
printf '%-10s %14s %10s %12s %14s\n' writer instructions bytes "$unit" 'vs xmltag'
awk '{
  per_byte = $2 / $3
  if (NR == 1) ours = per_byte
  printf "%-10s %14s %10s %12.2f %13.2fx\n", $1, $2, $3, per_byte, per_byte / ours
}'
