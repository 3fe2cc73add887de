#!/usr/bin/env bash
# The whole test suite, each pass built and run with CTest:
#   plain  clang
#   softpipe  the plain build's tests labelled "softpipe" (the mask's pixels
#          and flat-colour interleave pictures) on Mesa's softpipe
#          rasterizer instead of llvmpipe
#   asan   clang, ASan + UBSan (with LeakSanitizer)
#   tsan   clang, ThreadSanitizer, the tests labelled "threads"
#   gcc    Debian's GCC
#   arm    GCC for 32-bit ARM, run under qemu-arm over the armel sysroot;
#          then the app developer's package from it (scripts/package.sh,
#          dist/open3d-VERSION.aar) and its check (CTest label "package")
# SLYR_PASSES="plain gcc" runs only the passes named. The last line is the
# count of tests run, passed and failed in each pass that ran and in all.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" tests
out=${SLYR_BUILD_ROOT:-$top/build}
jobs=$(nproc)
passes=${SLYR_PASSES:-plain softpipe asan tsan gcc arm}

# ctest's own summary of each pass, "NAME RUN PASSED FAILED" a line.
counts=$(mktemp)
pending=""
total() {
  # A pass whose build failed never reached ctest.
  [ -z "$pending" ] || echo "$pending - - -" >>"$counts"
  # A pass that stopped before ctest's summary has no count.
  awk '{ if ($2 == "-") { line = line sep $1 " no count (stopped)"; stopped = 1 }
         else { line = line sep $1 " " $2 " run, " $3 " passed, " $4 " failed"
                r += $2; p += $3; f += $4 }
         sep = "; " }
       END { if (NR == 0) line = "no tests ran"
             printf "=== total: %s; all passes: %d run, %d passed, %d failed%s\n", line, r, p, f,
                    stopped ? " (and a pass without its count)" : "" }' "$counts"
  rm -f "$counts"
}
trap total EXIT
# tests NAME CTEST-ARGS...: runs ctest and adds its summary to the count.
tests() {
  local name=$1 log
  shift
  log=$(mktemp)
  local status=0
  ctest "$@" 2>&1 | tee "$log" || status=$?
  # "100% tests passed, 0 tests failed out of 412"
  awk -v n="$name" 'match($0, /[0-9]+ tests? failed out of [0-9]+/) {
         split(substr($0, RSTART, RLENGTH), w, " "); found = 1 }
       END { if (found) print n, w[6], w[6] - w[1], w[1]; else print n, "-", "-", "-" }' "$log" >>"$counts"
  rm -f "$log"
  return "$status"
}

# run NAME SANITIZE COMPILER [LABEL [TARGET...]]: builds the targets (all
# when none is named) and runs the tests (those with LABEL, if given).
run() {
  local name=$1 san=$2 compiler=$3 label=${4:-}
  shift $(( $# < 4 ? $# : 4 ))
  case " $passes " in *" $name "*) ;; *) return 0 ;; esac
  local start=$SECONDS
  echo "=== $name build"
  pending=$name
  bash "$top/scripts/build.sh" "$out/$name" "$san" "$compiler" "$@"
  echo "=== $name tests"
  # The package's tests check what scripts/package.sh writes: run after it.
  local args=(--test-dir "$out/$name" --output-on-failure -j "$jobs" --timeout 600 -LE 'package|softpipe')
  [ -n "$label" ] && args+=(-L "$label")
  pending=""
  tests "$name" "${args[@]}"
  echo "=== $name: $((SECONDS - start)) s"
}

run plain "" clang

# The second rasterizer, on the plain build (built here only when the plain
# pass did not run).
case " $passes " in
  *" softpipe "*)
    start=$SECONDS
    echo "=== softpipe build"
    pending=softpipe
    bash "$top/scripts/build.sh" "$out/plain" "" clang softpipe_tests
    pending=""
    echo "=== softpipe tests"
    tests softpipe --test-dir "$out/plain" --output-on-failure -j "$jobs" --timeout 600 --no-tests=error -L softpipe
    echo "=== softpipe: $((SECONDS - start)) s"
    ;;
esac
run asan address clang
# Only the programs of the tests labelled threads are built for it.
run tsan thread clang threads threads_tests
run gcc "" gcc
run arm "" arm

# The package holds the ARM pass's library, so it is made and checked after it.
case " $passes " in
  *" arm "*)
    start=$SECONDS
    echo "=== package"
    pending=package
    bash "$top/scripts/package.sh" "$out/arm"
    pending=""
    tests package --test-dir "$out/arm" --output-on-failure -j "$jobs" --timeout 600 --no-tests=error -L package
    echo "=== package: $((SECONDS - start)) s"
    ;;
esac
