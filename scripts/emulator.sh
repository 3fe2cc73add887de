#!/usr/bin/env bash
# The main job: builds everything and runs the host emulator. Arguments go to the emulator.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
tree=$top/build/plain
if [ -f "$tree/build.ninja" ]; then
  # Warm: Ninja re-runs CMake by itself when a CMake file changed.
  cmake --build "$tree" -j "$(nproc)" >/dev/null
else
  bash "$top/scripts/build.sh" "$tree" "" >/dev/null
fi
exec "$tree/tools/emulator/slyr-emulator" "$@"
