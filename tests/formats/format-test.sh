#!/bin/sh
# Hands an example's document to the real consumer of its format and
# compares what that reads back with the text expected.
#
#   format-test.sh FORMAT EXAMPLE READER EXPECTED
#
# FORMAT is gsettings, gresource, dbus or appstream; EXAMPLE the program
# that prints the document; READER the program that prints what the
# consumer's library read from it; EXPECTED that text, written out.
# The tools come from the environment: GLIB_COMPILE_SCHEMAS,
# GLIB_COMPILE_RESOURCES, GDBUS_CODEGEN, APPSTREAMCLI; for dbus also CC,
# GIO_CFLAGS and GIO_LIBS, to build gdbus-codegen's output with
# dbus-codegen-read.c (beside this script), which prints what it holds.
set -eu

format=$1
example=$2
reader=$3
expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# compare EXPECTED_FILE ACTUAL_FILE WHAT
compare() {
  if ! diff -u "$1" "$2"; then
    echo "FAIL: $3 differs from what was written (- expected, + read)"
    exit 1
  fi
}

case $format in
gsettings)
  mkdir "$work/schemas"
  "$example" >"$work/schemas/org.example.xmltag.gschema.xml"
  "$GLIB_COMPILE_SCHEMAS" --strict "$work/schemas"
  "$reader" "$work/schemas" org.example.xmltag >"$work/read"
  compare "$expected" "$work/read" "what GSettings read"
  ;;

gresource)
  "$example" >"$work/example.gresource.xml"
  # The files the manifest names, each holding a line of its own.
  src=$work/src
  mkdir -p "$src/texts" "$src/data" "$src/icons"
  echo "Grüße aus Köln" >"$src/texts/grüße.txt"
  echo "Καλημέρα & καλησπέρα, Καλημέρα & καλησπέρα" >"$src/texts/greek & more.txt"
  echo "日本語のヘルプ" >"$src/texts/japanese.txt"
  echo "<quoted> 'data' \"here\", <quoted> 'data' \"here\"" \
    >"$src/data/'quoted' <name>.txt"
  echo '<svg xmlns="http://www.w3.org/2000/svg"><text>👋</text></svg>' \
    >"$src/icons/wave.svg"
  "$GLIB_COMPILE_RESOURCES" --sourcedir="$src" \
    --target="$work/example.gresource" "$work/example.gresource.xml"
  "$reader" "$work/example.gresource" /org/example/xmltag/ >"$work/read"
  compare "$expected" "$work/read" "what g_resource_load() found"
  ;;

dbus)
  xml=$work/org.example.Xmltag.xml
  "$example" >"$xml"
  "$reader" "$xml" >"$work/read"
  compare "$expected" "$work/read" "what g_dbus_node_info_new_for_xml() read"

  # gdbus-codegen reads the file with a parser of its own (Python's expat);
  # its output must compile, and hold the same interfaces.
  (cd "$work" && "$GDBUS_CODEGEN" --interface-prefix org.example.Xmltag. \
    --c-namespace Example --generate-c-code example-dbus "$xml")
  # shellcheck disable=SC2086 # flags lists
  "$CC" -std=gnu99 -Wall -Werror -o "$work/codegen-read" -I"$work" \
    -I"$(dirname "$0")" $GIO_CFLAGS "$work/example-dbus.c" \
    "$(dirname "$0")/dbus-codegen-read.c" $GIO_LIBS
  "$work/codegen-read" >"$work/codegen"
  grep -v '^node ' "$expected" >"$work/interfaces"
  compare "$work/interfaces" "$work/codegen" "what gdbus-codegen's output holds"
  ;;

appstream)
  file=$work/org.example.xmltag.metainfo.xml
  "$example" >"$file"
  # Pedantic hints shown too; --strict fails on anything worse. Before
  # 0.15 (Debian 11's 0.14) validate failed on warnings unasked and knew no
  # --strict.
  strict=
  if "$APPSTREAMCLI" validate --help | grep -q -- --strict; then
    strict=--strict
  fi
  # The example writes <developer_name>, which every release reads; 1.0
  # reads <developer> too, which releases before it do not know, and notes
  # the older tag as deprecated: those two notes only are shown as pedantic.
  case $("$APPSTREAMCLI" --version) in
  *" 0."*) ;;
  *)
    strict="$strict --override=developer-name-tag-deprecated=pedantic,developer-info-missing=pedantic"
    ;;
  esac
  "$APPSTREAMCLI" validate --no-net $strict --pedantic "$file"
  "$reader" "$file" C de el ja >"$work/read"
  compare "$expected" "$work/read" "what libappstream read"
  ;;

*)
  echo "unknown format $format" >&2
  exit 2
  ;;
esac
echo "ok: the $format consumer read back what was written"
