#!/usr/bin/env bash
# The whole test suite: a plain build, an ASan+UBSan (with LeakSanitizer) build
# and a ThreadSanitizer build, each built and run with CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
out=${SLYR_BUILD_ROOT:-$top/build}
jobs=$(nproc)

run() {
  local name=$1 san=$2 label=${3:-}
  echo "=== $name build"
  bash "$top/scripts/build.sh" "$out/$name" "$san"
  echo "=== $name tests"
  local args=(--test-dir "$out/$name" --output-on-failure -j "$jobs" --timeout 600)
  [ -n "$label" ] && args+=(-L "$label")
  ctest "${args[@]}"
}

run plain ""
run asan address
run tsan thread threads
