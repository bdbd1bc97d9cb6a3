#!/usr/bin/env bash
# Prints the names a version script exports, one a line, in its order: the
# entries of its `global:` list (the whole export list of the library is
# cmake/xmltag.map, and the checks that need the list read it from there).
#
#   map-exports.sh VERSION_SCRIPT
set -euo pipefail

# Comments out, then every `name;` between `global:` and `local:`.
names=$(sed -e 's|/\*.*\*/||g' -e '/\/\*/,/\*\//d' "$1" |
  sed -n '/global:/,/local:/p' | sed -e 's/global://' -e 's/local:.*//' |
  grep -oE '[A-Za-z_][A-Za-z0-9_]*[[:space:]]*;' | tr -d ' \t;' || true)
if [ -z "$names" ]; then
  echo "no exported names in $1" >&2
  exit 2
fi
echo "$names"
