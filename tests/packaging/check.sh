# shellcheck shell=bash
# Sourced by the packaging checks. pass WHAT and fail WHAT print a line
# each; fail counts in $failures, or with fail_fast set exits at once.
failures=0
pass() { echo "ok:   $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  [ -z "${fail_fast:-}" ] || exit 1
}

# same_lines OK FAILED EXPECTED FOUND: passes with OK if the lists of lines
# EXPECTED and FOUND are the same, else fails with FAILED and their diff.
same_lines() {
  if [[ $3 == "$4" ]]; then
    pass "$1"
  else
    fail "$2"
    diff <(echo "$3") <(echo "$4") | sed 's/^/      /' || true
  fi
}

# elf_field FILE FIELD: the FIELD (Type, Class, Machine) of FILE's ELF
# header, as readelf ($READELF) names it.
elf_field() {
  "${READELF:-readelf}" -h "$1" | sed -n "s/^ *$2: *//p"
}
