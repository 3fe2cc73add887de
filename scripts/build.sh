#!/usr/bin/env bash
# build.sh DIR [SANITIZE]: configures and builds one tree with clang.
# SANITIZE is empty, "address" (ASan + UBSan + LSan) or "thread".
set -euo pipefail
dir=$1
san=${2:-}
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# The JVM the bridge is built and tested against; other JDKs may be installed.
if [ -z "${JAVA_HOME:-}" ] && [ -d /usr/lib/jvm/java-17-openjdk-amd64 ]; then
  export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
fi
cmake -S "$top" -B "$dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSLYR_SANITIZE="$san" >/dev/null
cmake --build "$dir" -j "$jobs"
