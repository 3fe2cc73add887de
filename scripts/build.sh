#!/usr/bin/env bash
# build.sh DIR [SANITIZE]: configures and builds one tree with clang.
# SANITIZE is empty, "address" (ASan + UBSan + LSan) or "thread".
set -euo pipefail
dir=$1
san=${2:-}
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cmake -S "$top" -B "$dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSLYR_SANITIZE="$san" >/dev/null
cmake --build "$dir" -j "$jobs"
