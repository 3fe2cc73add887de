#!/usr/bin/env bash
# phone_imports.sh LIB [--doc FILE]: the dynamic imports of the compositor library LIB
# under the platform's library names (libGLESv1_CM.so, not the host's
# libGLESv1_CM.so.1), each library with the classes or functions taken from
# it (libstdc++.so: the platform's minimal C++ runtime). Prints
# "LIBRARY: NAME, ..." lines, sorted; an import it cannot place is
# printed under "unplaced" and makes it fail. With --doc, it fails too when
# FILE has no table row ("| `LIBRARY` |") for a library imported from.
set -euo pipefail
lib=$1
doc=""
[ "${2-}" = --doc ] && doc=$3

declare -A names=()
place() { # LIBRARY NAME
  case "|${names[$1]-}|" in *"|$2|"*) ;; *) names[$1]="${names[$1]-}|$2" ;; esac
}

while read -r raw; do
  sym=${raw%%@*}
  plain=$(c++filt -- "$sym")
  plain=${plain#non-virtual thunk to }
  plain=${plain#virtual thunk to }
  case $sym in
    _ITM_deregisterTMCloneTable | _ITM_registerTMCloneTable | __gmon_start__) continue ;;
  esac
  # The class of a member, or the function itself.
  if [[ $plain == android::* ]]; then
    rest=${plain#android::}
    rest=${rest%%(*}
    owner=${rest%%::*}
    [ "$owner" = "$rest" ] && owner="$rest()"
  else
    owner=${plain%%(*}
  fi
  case $plain in
    android::SurfaceFlinger::* | android::Layer::* | android::LayerBase::* | android::LayerBaseClient::* | \
      android::Client::* | android::DisplayDevice::* | android::HWComposer::* | android::Transform::*)
      place libsurfaceflinger.so "$owner" ;;
    android::Rect::* | android::Region::* | android::GraphicBuffer::*)
      place libui.so "$owner" ;;
    android::ISurfaceComposer::* | android::BnSurfaceComposer::*)
      place libgui.so "$owner" ;;
    android::Parcel::* | android::BBinder::* | android::IBinder::* | android::IInterface::* | \
      android::BpBinder::* | android::ProcessState::* | android::IPCThreadState::* | \
      android::IServiceManager::* | android::defaultServiceManager*)
      place libbinder.so "$owner" ;;
    android::RefBase::* | android::SortedVectorImpl::* | android::VectorImpl::* | android::Thread::* | \
      android::String8::* | android::String16::* | android::SharedBuffer::* | android::Mutex::* | \
      android::Condition::*)
      place libutils.so "$owner" ;;
    android_atomic_* | property_get | property_set)
      place libcutils.so "$owner" ;;
    __android_log_*)
      place liblog.so "$owner" ;;
    gl*)
      place libGLESv1_CM.so "$owner" ;;
    egl*)
      place libEGL.so "$owner" ;;
    operator\ new* | operator\ delete* | std::nothrow | __cxa_pure_virtual | __cxa_guard_*)
      place libstdc++.so "$owner" ;;
    android::*)
      place unplaced "$plain" ;;
    *)
      place libc.so "$owner" ;;
  esac
done < <(readelf --dyn-syms -W "$lib" | awk '$7 == "UND" && NF >= 8 {print $8}')

status=0
for l in $(printf '%s\n' "${!names[@]}" | sort); do
  echo "$l: $(tr '|' '\n' <<<"${names[$l]}" | sed '/^$/d' | sort | paste -sd, - | sed 's/,/, /g')"
  [ "$l" = unplaced ] && status=1
  if [ -n "$doc" ] && [ "$l" != unplaced ] && ! grep -qF "| \`$l\`" "$doc"; then
    echo "  FAIL $doc has no row for $l"
    status=1
  fi
done
[ $status = 0 ] && echo OK || echo FAILED
exit $status
