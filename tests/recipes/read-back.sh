#!/bin/sh
# The README's recipes, read back by consumers that keep whitespace (GLib's
# GMarkup parser, expat, and libxml2's XPath string() through xmllint) and
# by one that folds it (XPath's normalize-space()): each must read exactly
# the text and the attributes the recipe's code passed in, with no line
# feed or space of the layout's in the text, and folding must fold just
# that.
#
#   read-back.sh RECIPES READER XMLLINT
#
# RECIPES is the program made from the README (`RECIPES TITLE` prints
# what that block writes); READER is read-back.c beside this script.
set -eu

recipes=$1
reader=$2
xmllint=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# check WHAT EXPECTED_FILE ACTUAL_FILE
check() {
  if ! cmp -s "$2" "$3"; then
    echo "FAIL: $what: $1 read"
    od -c "$3" | sed 's/^/  /'
    echo "  instead of"
    od -c "$2" | sed 's/^/  /'
    row_failed=1
    failed=1
  fi
}

# Recipe title | where | what the code passed in.
while IFS='|' read -r title path meant; do
  what="\"$title\" $path"
  row_failed=0
  "$recipes" "$title" >"$work/doc.xml"
  if ! "$xmllint" --noout "$work/doc.xml"; then
    echo "FAIL: \"$title\": xmllint finds it ill-formed"
    failed=1
    continue
  fi
  # The table writes tab, line feed and carriage return as \t, \n, \r.
  printf '%b' "$meant" >"$work/meant"
  "$reader" "$work/doc.xml" "$path" >"$work/gmarkup" || true
  check GMarkup "$work/meant" "$work/gmarkup"
  "$reader" --expat "$work/doc.xml" "$path" >"$work/expat" || true
  check expat "$work/meant" "$work/expat"
  # xmllint ends what it prints with a line feed of its own.
  printf '%b\n' "$meant" >"$work/meant-xmllint"
  "$xmllint" --xpath "string($path)" "$work/doc.xml" >"$work/kept"
  check "xmllint string()" "$work/meant-xmllint" "$work/kept"
  # Folded: each run of XML's whitespace one space, none at either end.
  folded=$(printf '%b' "$meant" | tr '\t\n\r' '   ' | tr -s ' ' |
    sed 's/^ //; s/ $//')
  printf '%s\n' "$folded" >"$work/meant-folded"
  "$xmllint" --xpath "normalize-space($path)" "$work/doc.xml" >"$work/folded"
  check "xmllint normalize-space()" "$work/meant-folded" "$work/folded"
  [ "$row_failed" -ne 0 ] || echo "ok: $what"
done <<'TABLE'
A text element with attributes|/key/summary|Grüß Gott & <hallo>
A text element with attributes|/key/summary/@xml:lang|de
A text element with attributes|/key/default|'hallo'
A text element with attributes|/key/@name|greeting
Mixed content|/description/p|It writes attributes & text, and nothing else.
Mixed content|/description/p/code|attributes & text
Mixed content|/description/p/code/@lang|xml
Mixed content|/description/p/em|nothing
Mixed content|/description/p[2]|See this page.
Mixed content|/description/p[2]/link|this
Mixed content|/description/p[2]/link/@xref|index
Mixed content|/description/p[2]/link/em|this
Values that keep every byte|/form/field/@name|address
Values that keep every byte|/form/field/@value|1 Main St\nSpringfield\tIL\r\nUSA
Values that keep every byte|/form/note|Dear Ann,\r\nsee you.
CDATA sections|/item/title|Fish & chips
CDATA sections|/item/description|<p>Test <code>a[b[i]]>0</code> & go.</p>
TABLE
exit "$failed"
