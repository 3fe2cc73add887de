#!/usr/bin/env bash
# The main job: builds the emulator and what it needs, and runs it. Arguments go to the emulator.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" emulator
tree=$top/build/plain
# Only the emulator's own targets: --help and a bad option answer without
# building the tests, benchmarks and fuzzers of the whole tree.
if [ -f "$tree/build.ninja" ]; then
  # Warm: Ninja re-runs CMake by itself when a CMake file changed.
  cmake --build "$tree" -j "$(nproc)" --target slyr-emulator >/dev/null
else
  bash "$top/scripts/build.sh" "$tree" "" clang slyr-emulator >/dev/null
fi
exec "$tree/tools/emulator/slyr-emulator" "$@"
