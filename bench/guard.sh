#!/usr/bin/env bash
# Holds a run's instruction counts to their record, so that no change gives
# speed back unseen: fails when a count is more than 1 % above its record,
# or when a count is recorded but not made or made but not recorded. Prints
# every row that moved by more than 1 %, either way; a count that fell is
# no failure, but the record should follow it (scripts/bench --record).
#
#   bench/guard.sh RECORD COUNTS
#
# Both files hold rows of "ARCH KIND NAME COUNT" (bench/counts.txt says
# what each kind is); lines starting with # are comments.
set -euo pipefail

awk '
  /^#/ || NF == 0 { next }
  FILENAME == ARGV[1] { recorded[$1 " " $2 " " $3] = $4; next }
  { counted[$1 " " $2 " " $3] = $4 }
  END {
    format = "%-34s %12s %12s %9s  %s\n"
    printf format, "arch kind name", "recorded", "now", "change", ""
    for (key in recorded) {
      if (!(key in counted)) {
        printf format, key, recorded[key], "-", "", "FAILED: not counted"
        failed++
        continue
      }
      change = recorded[key] > 0 ? counted[key] / recorded[key] - 1 : 0
      if (change > 0.01) {
        printf format, key, recorded[key], counted[key],
          sprintf("%+.1f%%", 100 * change), "FAILED: above the record"
        failed++
      } else if (change < -0.01) {
        printf format, key, recorded[key], counted[key],
          sprintf("%+.1f%%", 100 * change), "below: record it"
        fell++
      }
      checked++
    }
    for (key in counted)
      if (!(key in recorded)) {
        printf format, key, "-", counted[key], "", "FAILED: not recorded"
        failed++
      }
    if (failed) {
      printf "FAILED: %d of the counts; a change that means them to move " \
        "records them with scripts/bench --record\n", failed
      exit 1
    }
    printf "passed: %d counts at or within 1 %% of their record", checked
    printf "%s\n", fell ? sprintf(", %d below it", fell) : ""
  }' "$1" "$2"
