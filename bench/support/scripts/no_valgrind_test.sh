#!/usr/bin/env bash
# no_valgrind_test.sh REGISTRY_BENCH: without a valgrind to count with, the
# goals judged in instructions fail with the reason and the exit status
# says so: the suite's check of those goals cannot pass by being skipped.
set -euo pipefail
prog=$1
status=0
out=$(SLYR_VALGRIND=/nonexistent/valgrind "$prog" --instructions-only --require-goals 2>&1) || status=$?
row=$(printf '%s\n' "$out" | grep -P '^row\tsetLyrPanel / its floor, N=1\t' || true)
expected=$(printf 'row\tsetLyrPanel / its floor, N=1\tn/a (no /nonexistent/valgrind to count with (install valgrind))\t-\t-\t<= 1.15 instr\tno')
if [ "$status" -ne 1 ] || [ "$row" != "$expected" ]; then
  printf 'FAIL: status %s, the row is\n%s\nwanted status 1 and\n%s\n' "$status" "$row" "$expected"
  printf '%s\n' "$out"
  exit 1
fi
echo "ok: $row"
