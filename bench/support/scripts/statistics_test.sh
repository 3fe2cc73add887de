#!/usr/bin/env bash
# statistics_test.sh REGISTRY_BENCH: with /proc hidden (a tmpfs over it, in
# a user and mount namespace of its own), the thread's statistics cannot be
# read, and the system-call row fails with the reason instead of counting
# 0. Exit 77 (skipped) where no such namespace can be made.
set -euo pipefail
prog=$1
if ! unshare -Urm sh -c 'mount -t tmpfs none /proc' 2>/dev/null; then
  echo "skipped: no user and mount namespace here"
  exit 77
fi
out=$(unshare -Urm sh -c 'mount -t tmpfs none /proc && exec "$0" --benchmark_min_time=0 "$1"' \
  "$prog" '--benchmark_filter=(BM_SetLyrPanelUnchanged|BM_ScanFloor)/layers:1$' 2>&1)
row=$(printf '%s\n' "$out" | grep -P '^row\t  setLyrPanel system calls per call, N=1\t' || true)
expected=$(printf 'row\t  setLyrPanel system calls per call, N=1\t-\tn/a (cannot open /proc/thread-self/io)\t-\t= 0.00\tno')
if [ "$row" != "$expected" ]; then
  printf 'FAIL: the row is\n%s\nwanted\n%s\n' "$row" "$expected"
  printf '%s\n' "$out"
  exit 1
fi
echo "ok: $row"
