#!/usr/bin/env bash
# check_test_total.sh TOP: runs a copy of TOP/scripts/test.sh and of
# TOP/.ci/run with stand-ins for ctest and the scripts it calls, and checks
# that the last line counts each pass's tests and all of them, also when a
# pass fails or does not build.
set -uo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/scripts" "$work/.ci"
cp "$top/scripts/test.sh" "$work/scripts/"
cp "$top/.ci/run" "$work/.ci/run"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/scripts/setup.sh"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/scripts/package.sh"
# FAKE_BUILD_FAILS: the pass whose build fails.
cat >"$work/scripts/build.sh" <<'STUB'
#!/usr/bin/env bash
[ "$(basename "$1")" != "${FAKE_BUILD_FAILS:-}" ]
STUB
# Each pass's tests: FAKE_<PASS>="FAILED RUN" (default none of 3 failed).
cat >"$work/bin/ctest" <<'STUB'
#!/usr/bin/env bash
dir="" label=""
while [ $# -gt 0 ]; do
  case $1 in --test-dir) dir=$2; shift ;; -L) label=$2; shift ;; esac
  shift
done
pass=$(basename "$dir")
# The package and softpipe passes run the tests of one label.
case $label in package | softpipe) pass=$label ;; esac
var=FAKE_${pass^^}
read -r failed run <<<"${!var:-0 3}"
echo "Test project $dir"
echo "$(( (run - failed) * 100 / run ))% tests passed, $failed tests failed out of $run"
[ "$failed" -eq 0 ] || exit 8
STUB
chmod +x "$work/bin/"* "$work/scripts/"*.sh

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# check WHAT STATUS LAST-LINE [VAR=VALUE...]
check() {
  local what=$1 want_status=$2 want=$3
  shift 3
  local out status
  out=$(env "$@" PATH="$work/bin:$PATH" SLYR_BUILD_ROOT="$work/build" bash "$work/.ci/run" 2>&1)
  status=$?
  { [ "$want_status" = 0 ] && [ "$status" -eq 0 ]; } || { [ "$want_status" != 0 ] && [ "$status" -ne 0 ]; } ||
    fail "$what: status $status"
  [ "$(tail -n 1 <<<"$out")" = "$want" ] || fail "$what: last line
  $(tail -n 1 <<<"$out")
expected
  $want"
}
check "the second rasterizer" 0 \
  "=== total: plain 3 run, 3 passed, 0 failed; softpipe 2 run, 2 passed, 0 failed; all passes: 5 run, 5 passed, 0 failed" \
  SLYR_PASSES="plain softpipe" FAKE_SOFTPIPE="0 2"
check "two passes" 0 \
  "=== total: plain 3 run, 3 passed, 0 failed; gcc 7 run, 7 passed, 0 failed; all passes: 10 run, 10 passed, 0 failed" \
  SLYR_PASSES="plain gcc" FAKE_GCC="0 7"
check "the ARM pass and its package" 0 \
  "=== total: plain 3 run, 3 passed, 0 failed; arm 3 run, 3 passed, 0 failed; package 2 run, 2 passed, 0 failed; all passes: 8 run, 8 passed, 0 failed" \
  SLYR_PASSES="plain arm" FAKE_PACKAGE="0 2"
# Every pass of the default list is counted, whatever the list holds.
out=$(env PATH="$work/bin:$PATH" SLYR_BUILD_ROOT="$work/build" bash "$work/.ci/run" 2>&1)
for pass in $(sed -n 's/^passes=${SLYR_PASSES:-\(.*\)}$/\1/p' "$work/scripts/test.sh") package; do
  grep -q "^=== total: .*$pass 3 run, 3 passed, 0 failed" <<<"$(tail -n 1 <<<"$out")" ||
    fail "default passes: $pass not counted: $(tail -n 1 <<<"$out")"
done
check "a pass with failures stops the suite" 1 \
  "=== total: plain 3 run, 3 passed, 0 failed; asan 5 run, 3 passed, 2 failed; all passes: 8 run, 6 passed, 2 failed" \
  SLYR_PASSES="plain asan gcc" FAKE_ASAN="2 5"
check "a pass that does not build" 1 \
  "=== total: plain 3 run, 3 passed, 0 failed; tsan no count (stopped); all passes: 3 run, 3 passed, 0 failed (and a pass without its count)" \
  SLYR_PASSES="plain tsan" FAKE_BUILD_FAILS=tsan

[ "$failures" -eq 0 ] && echo "test.sh: the total line is right"
exit $((failures > 0))
