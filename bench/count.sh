#!/usr/bin/env bash
# Counts that stay the same from run to run, however busy the machine, for
# a build of the benchmark; bench/README.md (How things are counted) says
# how each is taken.
#
#   bench/count.sh documents BENCH_BINARY [--document=DOC] [--items=N]
#   bench/count.sh calls CALLS_BINARY
#   bench/count.sh inline CALLS_BINARY
#   bench/count.sh allocations BENCH_BINARY [--items=N]
#
# With XMLTAG_FIGURES=FILE, documents appends its counts to FILE as lines of
# "ARCH DOCUMENT WRITER INSTRUCTIONS" for bench/chart.c. XMLTAG_INSN_PLUGIN
# names the plugin (build/bench/bench/libinsn_count.so).
set -euo pipefail

mode=$1
binary=$2
shift 2
plugin=${XMLTAG_INSN_PLUGIN:-$(dirname "$0")/../build/bench/bench/libinsn_count.so}
plugin_options=
collect=
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $(od -An -j18 -N2 -tu2 "$binary" | tr -d ' ') in
62) arch=x86_64 ;;
183) arch=aarch64 ;;
*)
  echo "$binary: neither x86-64 nor AArch64" >&2
  exit 2
  ;;
esac
# How the binary runs when it is not counted: as it is on its own
# architecture, else under qemu.
runner=()
[ "$arch" = "$(uname -m)" ] || runner=("qemu-$arch" -L /)

# under_qemu ARG...: one run under qemu with the plugin (and
# $plugin_options); prints the instructions it executed, and leaves its
# output in $work/out and the plugin's in $work/log.
under_qemu() {
  "qemu-$arch" -L / -d plugin -D "$work/log" \
    -plugin "$(realpath "$plugin")$plugin_options" "$binary" "$@" >"$work/out"
  sed -n 's/^instructions: //p' "$work/log"
}

# count ARG...: as under_qemu, by callgrind on x86-64, inside the function
# $collect alone if it is set.
count() {
  if [ "$arch" != x86_64 ]; then
    under_qemu "$@"
    return
  fi
  valgrind --tool=callgrind ${collect:+--toggle-collect="$collect"} \
    --callgrind-out-file="$work/callgrind" "$binary" "$@" \
    >"$work/out" 2>/dev/null
  awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind"
}

# One whole document per writer, counting only inside the writer, less a
# run that prepares the same documents and writes nothing. The first line
# is this library's; the others are set against it. printf and the bound
# write the same bytes as this library, or this fails.
documents() {
  local document=catalog setup writer total arg
  for arg in "$@"; do
    case $arg in --document=*) document=${arg#*=} ;; esac
  done
  collect=bench_once
  setup=$(count --once=none "$@")
  for writer in $("${runner[@]}" "$binary" --writers); do
    total=$(count --once="$writer" "$@")
    echo "$writer $((total - setup)) $(cat "$work/out")"
    [ -z "${XMLTAG_FIGURES:-}" ] ||
      echo "$arch $document $writer $((total - setup))" >>"$XMLTAG_FIGURES"
  done | awk '
    BEGIN {
      printf "%-10s %14s %10s %12s %14s\n", "writer", "instructions",
        "bytes", "insn/byte", "vs xmltag"
    }
    {
      per_byte = $2 / $3
      if (NR == 1) { ours = per_byte; our_bytes = $3 }
      if (($1 == "printf" || $1 == "bound") && $3 != our_bytes) {
        print $1 " wrote " $3 " bytes, xmltag " our_bytes > "/dev/stderr"
        exit 1
      }
      printf "%-10s %14s %10s %12.2f %13.2fx\n", $1, $2, $3, per_byte,
        per_byte / ours
    }'
}

# Each figure is the difference between runs of 2000 and 1000 calls, over
# 1000, so that start-up and set-up drop out; less the same for an empty
# call made the same way ("loop"); per byte, a text element with 1024 bytes
# of text less one with empty text, over 1024.
calls() {
  local c
  for c in $("${runner[@]}" "$binary" --cases); do
    echo "$c $(($(count "$c" 2000) - $(count "$c" 1000)))"
  done | awk '
    { per[$1] = $2 / 1000; order[NR] = $1 }
    END {
      printf "%-24s %12s %10s\n", "case", "insn/call", "insn/byte"
      for (i = 1; i <= NR; i++) {
        c = order[i]
        if (c == "loop") continue
        cost = per[c] - per["loop"]
        if (c ~ /^text_/ && c != "text_element")
          printf "%-24s %12.1f %10.3f\n", c, cost,
            (per[c] - per["text_element"]) / 1024
        else
          printf "%-24s %12.1f\n", c, cost
      }
      printf "%-24s %12.1f\n", "(loop, subtracted)", per["loop"]
    }'
}

# Under qemu on either architecture (qemu-x86_64 on x86-64), whatever the
# compiler made of the code: a block that starts at one of the library's own
# functions is that function entered out of line, by a call or a jump. The
# cases are those of xmltag_calls with a fixed cost: not the 1024-byte texts.
inline() {
  local base library start size cases c calls found=0
  under_qemu --base >/dev/null
  read -r base library <"$work/out"
  read -r start size < <(readelf -SW "$library" |
    awk '$2 == ".text" { print "0x" $4, "0x" $6 }')
  plugin_options=,blocks=$((0x$base + start)):$((0x$base + start + size))
  nm --defined-only --radix=d "$library" | c++filt -p >"$work/functions"
  cases=$("${runner[@]}" "$binary" --cases |
    awk '$1 != "loop" && ($1 !~ /^text_/ || $1 == "text_element")')
  echo "entries into the library's own functions per call, $arch" \
    "(2000 calls less 1000, over 1000):"
  for c in $cases; do
    under_qemu "$c" 1000 >/dev/null
    mv "$work/log" "$work/before"
    under_qemu "$c" 2000 >/dev/null
    # The runs of each block, 2000 calls less 1000, by its offset in the
    # library; nm's text symbols at their offsets, "OFFSET KIND NAME": kind
    # T exported, t the library's own.
    calls=$(awk -v base=$((0x$base)) '
      FILENAME ~ /functions$/ && $2 ~ /^[tT]$/ && $3 !~ /^\$/ {
        offset = $1 + 0
        kind[offset] = $2
        sub(/^[^ ]* [^ ]* /, "")
        name[offset] = $0
      }
      $1 == "block" { runs[$2 - base] += FILENAME ~ /before$/ ? -$3 : $3 }
      END {
        for (a in runs)
          if (runs[a] > 0 && kind[a] == "T")
            exported = 1
          else if (runs[a] > 0 && kind[a] == "t")
            printf "%s %g\n", name[a], runs[a] / 1000
        if (!exported)
          print "(no exported function ran: the library was not found)"
      }' "$work/functions" "$work/before" "$work/log" |
      sort | paste -sd, | sed 's/,/, /g')
    printf '%-24s %s\n' "$c" "${calls:-none}"
    case $calls in
    *"(no exported"*) return 2 ;;
    ?*) found=$((found + 1)) ;;
    esac
  done
  if [ "$found" -gt 0 ]; then
    echo "FAILED: $found of $(wc -w <<<"$cases") calls enter the" \
      "library's own functions out of line"
    return 1
  fi
  echo "passed: no call with empty or short values leaves its exported" \
    "function"
}

# Natively on x86-64, under qemu on AArch64: each document's allocations by
# this library against the bound's, which appends the same bytes with
# g_string_append_len. They are the same when the library allocates
# nothing but the string's growth, and grows it as GLib would; a document
# where they differ fails.
allocations() {
  "${runner[@]}" "$binary" --allocations "$@" | awk -v arch="$arch" '
    !($1 in seen) { seen[$1]; order[++n] = $1 }
    { count[$1, $2] = $3 }
    END {
      printf "allocations per document, %s:\n%-14s %8s %8s\n", arch,
        "document", "xmltag", "bound"
      for (i = 1; i <= n; i++) {
        d = order[i]
        differ = count[d, "xmltag"] != count[d, "bound"]
        failed += differ
        printf "%-14s %8s %8s%s\n", d, count[d, "xmltag"], count[d, "bound"],
          differ ? "  differ" : ""
      }
      if (n == 0) {
        print "FAILED: no document counted"
        exit 2
      }
      if (failed) {
        printf "FAILED: on %d of %d documents this library allocates other" \
          " than the bound\n", failed, n
        exit 1
      }
      print "passed: every document allocates as the bound"
    }'
}

"$mode" "$@"
