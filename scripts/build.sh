#!/usr/bin/env bash
# build.sh DIR [SANITIZE [COMPILER [TARGET...]]]: configures and builds one tree.
# SANITIZE is empty, "address" (ASan + UBSan + LSan) or "thread".
# COMPILER is "clang" (the default), "gcc" (Debian's GCC) or "arm" (GCC for
# 32-bit ARM over the armel sysroot of scripts/sysroot.sh, tests under qemu-arm).
# TARGETs, when given, are built instead of everything.
set -euo pipefail
dir=$1
san=${2:-}
compiler=${3:-clang}
shift $(( $# < 3 ? $# : 3 ))
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
case $compiler in
  clang) chosen=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  gcc) chosen=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
  arm)
    sysroot=$(bash "$top/scripts/sysroot.sh")
    chosen=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/arm-linux-gnueabi.cmake" -DSLYR_SYSROOT="$sysroot") ;;
  *) echo "build.sh: COMPILER must be clang, gcc or arm" >&2; exit 2 ;;
esac
# Line tables only (-g1): reports and backtraces keep their files and lines,
# and a build costs a fifth less than with full debug information.
cmake -S "$top" -B "$dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  "${chosen[@]}" \
  -DSLYR_SANITIZE="$san" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$jobs" "${targets[@]}"
