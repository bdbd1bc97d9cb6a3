#!/usr/bin/env bash
# Checks that every list of the exported functions names the same ones as
# the header, their one source: the functions include/xmltag.h declares
# with XMLTAG_EXPORT, the version script's export list (EXPORTS, one a line,
# as CMake reads it from cmake/xmltag.map), the Vala binding's cnames and
# the Debian symbols file. A name missing from one of them is a function
# that ships hidden, unbound or unrecorded.
#
#   interface-check.sh HEADER EXPORTS VAPI SYMBOLS_FILE
set -euo pipefail

header=$1
. "$(dirname "$0")/check.sh"

# Declarations, joined onto one line each: the name before the first "(".
declared=$(grep -v '^#' "$header" | tr '\n' ' ' |
  grep -oE 'XMLTAG_EXPORT[^;(]*\(' |
  sed -E 's/.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*) *\($/\1/' | sort)
if [ -z "$declared" ]; then
  echo "FAIL: $(basename "$header") declares nothing with XMLTAG_EXPORT"
  exit 1
fi

# against FILE NAMES: NAMES, the names FILE lists, are those declared.
against() {
  same_lines "$(basename "$1") lists the $(wc -l <<<"$declared") declared functions" \
    "$(basename "$1") (< declared in $(basename "$header"), > listed):" \
    "$declared" "$(sort <<<"$2")"
}

against "$2" "$(cat "$2")"
against "$3" "$(sed -n 's/.*cname = "\([^"]*\)".*/\1/p' "$3")"
# Symbol lines start with a space: " name@Base MINVER".
against "$4" "$(sed -n 's/^ \([^@ ]*\)@.*/\1/p' "$4")"
exit $((failures > 0))
