#!/usr/bin/env bash
# check_platform_names_finds_drift.sh LIB PLANTED DOC WORK: phone_imports.sh
# --doc refuses a table that has fallen behind the build, one way each: the
# library PLANTED (LIB's sources and one GL call more) against DOC, and LIB
# against a copy of DOC in WORK whose libc.so row lists fopen, which the
# compositor no longer calls.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lib=$1
planted=$2
doc=$3
work=$4
mkdir -p "$work"
status=0

# expect NAME EXPECTED LIB DOC: the check fails on LIB and DOC saying EXPECTED.
expect() {
  local out
  if out=$(bash "$here/phone_imports.sh" "$3" --doc "$4" 2>&1); then
    echo "FAILED: the check passed $1"
    status=1
  elif ! grep -qF -- "$2" <<<"$out"; then
    echo "FAILED: with $1 the check did not say \"$2\":"$'\n'"$out"
    status=1
  else
    echo "refused: $1"
  fi
}

expect "an import the table lacks" "does not list glFinish under libGLESv1_CM.so" "$planted" "$doc"

stale=$work/stale-row.md
sed 's/^\(| `libc.so` | .*\)`fclose`, /\1`fclose`, `fopen`, /' "$doc" >"$stale"
grep -q '`fopen`' "$stale" || { echo "FAILED: no libc.so row with fclose in $doc to plant fopen into"; exit 1; }
expect "a stale row" "lists fopen under libc.so, which the build does not import from it" "$lib" "$stale"

[ $status = 0 ] && echo OK
exit $status
