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
# SLYR_PASSES="plain gcc" runs only the passes named.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
out=${SLYR_BUILD_ROOT:-$top/build}
jobs=$(nproc)
passes=${SLYR_PASSES:-plain softpipe asan tsan gcc arm}

# run NAME SANITIZE COMPILER [LABEL [TARGET...]]: builds the targets (all
# when none is named) and runs the tests (those with LABEL, if given).
run() {
  local name=$1 san=$2 compiler=$3 label=${4:-}
  shift $(( $# < 4 ? $# : 4 ))
  case " $passes " in *" $name "*) ;; *) return 0 ;; esac
  local start=$SECONDS
  echo "=== $name build"
  bash "$top/scripts/build.sh" "$out/$name" "$san" "$compiler" "$@"
  echo "=== $name tests"
  # The package's tests check what scripts/package.sh writes: run after it.
  local args=(--test-dir "$out/$name" --output-on-failure -j "$jobs" --timeout 600 -LE 'package|softpipe')
  [ -n "$label" ] && args+=(-L "$label")
  ctest "${args[@]}"
  echo "=== $name: $((SECONDS - start)) s"
}

run plain "" clang

# The second rasterizer, on the plain build (built here only when the plain
# pass did not run).
case " $passes " in
  *" softpipe "*)
    start=$SECONDS
    echo "=== softpipe build"
    bash "$top/scripts/build.sh" "$out/plain" "" clang softpipe_tests
    echo "=== softpipe tests"
    ctest --test-dir "$out/plain" --output-on-failure -j "$jobs" --timeout 600 --no-tests=error -L softpipe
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
    bash "$top/scripts/package.sh" "$out/arm"
    ctest --test-dir "$out/arm" --output-on-failure -j "$jobs" --timeout 600 --no-tests=error -L package
    echo "=== package: $((SECONDS - start)) s"
    ;;
esac
