#!/usr/bin/env bash
# host_tree.sh PLATFORM TOP: places the host's platform headers (PLATFORM,
# the repository's platform/) where an android-4.2.2 tree keeps what each
# stands for, as symbolic links under the folder TOP; the host's own helpers
# (host*), which no phone has, are left out. Fails naming a header it has no
# place for.
set -uo pipefail
platform=$(cd "$1" && pwd)
top=$2
status=0
for entry in "$platform"/*/include/*; do
  name=$(basename "$entry")
  case $entry in
    # The compositor's own headers (the top of the host's surfaceflinger
    # includes) sit in its source folder.
    */surfaceflinger/include/*.h | */surfaceflinger/include/DisplayHardware)
      place=frameworks/native/services/surfaceflinger ;;
    */binder | */gui | */ui | */utils) place=frameworks/native/include ;;
    */cutils | */android) place=system/core/include ;;
    */hardware) place=hardware/libhardware/include ;;
    */host*) continue ;;
    *)
      echo "FAIL no place in a 4.2.2 tree for the host's $entry"
      status=1
      continue ;;
  esac
  mkdir -p "$top/$place"
  ln -sfn "$entry" "$top/$place/$name"
done
exit $status
