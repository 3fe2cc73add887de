#!/usr/bin/env bash
# table_test.sh PROGRAM: the table keeps every goal PROGRAM declares in its
# count when a run of it is killed, when the run leaves most of its
# benchmarks out, and when it is skipped; its goals are then "no".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prog=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*"; cat "$t/table"; exit 1; }

"$prog" --list-goals >"$t/goals"
declared=$(grep -c '^goal' "$t/goals")
[ "$declared" -gt 2 ] || { echo "FAIL: $prog declares $declared goals"; exit 1; }

status=0
sh -c 'kill -KILL $$' >"$t/killed.txt" 2>&1 || status=$?
bash "$here/records.sh" crashing_bench "$t/goals" "$t/killed.txt" "$status" >"$t/records"
# The smallest scene only: the other sizes' goals are not reported.
status=0
"$prog" --benchmark_min_time=0 '--benchmark_filter=(BM_SetLyrPanelUnchanged|BM_ScanFloor)/layers:1$' \
  >"$t/filtered.txt" 2>&1 || status=$?
bash "$here/records.sh" filtered_bench "$t/goals" "$t/filtered.txt" "$status" >>"$t/records"
bash "$here/records.sh" skipped_bench "$t/goals" /dev/null skipped >>"$t/records"
awk -f "$here/table.awk" "$t/records" >"$t/table"

total=$((3 * declared))
met=$(sed -n "s/^goals met: \([0-9]*\) of $total\$/\1/p" "$t/table")
[ -n "$met" ] || fail "the count is not $total"
[ "$met" -ge 1 ] && [ "$met" -lt "$declared" ] || fail "$met goals met by the filtered run alone"
killed=$(grep -c 'n/a (crashing_bench was killed by signal 9) .* no$' "$t/table" || true)
[ "$killed" -eq "$declared" ] || fail "$killed of the killed run's $declared goals are \"no\""
skipped=$(grep -c 'n/a (skipped_bench was skipped) .* no$' "$t/table" || true)
[ "$skipped" -eq "$declared" ] || fail "$skipped of the skipped run's $declared goals are \"no\""
grep -q '^crashing_bench was killed by signal 9' "$t/table" || fail "no line says the run was killed"
echo "ok: $total goals counted, $met met"
