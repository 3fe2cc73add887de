#!/usr/bin/env bash
# The main job: builds everything and runs the host emulator. Arguments go to the emulator.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$top/build/plain" "" >/dev/null
exec "$top/build/plain/tools/emulator/slyr-emulator" "$@"
