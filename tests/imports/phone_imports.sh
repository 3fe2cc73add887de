#!/usr/bin/env bash
# phone_imports.sh LIB [--doc FILE]: the dynamic imports of the compositor
# library LIB (the ARM build's) under the platform's names: each platform
# library (libGLESv1_CM.so, not the host's libGLESv1_CM.so.1; libstdc++.so,
# the platform's minimal C++ runtime) with the classes whose members, or the
# functions, the compositor takes from it. Prints "LIBRARY: NAME, ..." lines,
# sorted; an import it cannot place is printed under "unplaced" and makes it
# fail.
#
# Where the host's names differ from what the same code imports on the
# platform, the platform's are printed:
#   __errno_location  glibc's errno; bionic's is __errno
#   SortedVectorImpl  the host's implements the vector itself; the platform's
#                     SortedVector<T> also calls its base VectorImpl
#                     (setCapacity, removeItemsAt, clear, finish_vector) from
#                     inline code, so the platform adds VectorImpl
#
# With --doc, FILE's table of imports (the rows "| `LIBRARY` | `NAME`, ... |"
# under the heading "The compositor's imports") must list exactly these
# names, each under its library: it fails on a name imported and not listed
# there, and on a name listed and not imported. A row whose names are
# "nothing" lists a library linked without imports.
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
      android::Client::* | android::DisplayDevice::* | android::HWComposer::* | android::Transform::* | \
      android::MessageBase::*)
      place libsurfaceflinger.so "$owner" ;;
    android::Rect::* | android::Region::* | android::GraphicBuffer::*)
      place libui.so "$owner" ;;
    android::ISurfaceComposer::* | android::BnSurfaceComposer::*)
      place libgui.so "$owner" ;;
    android::Parcel::* | android::BBinder::* | android::IBinder::* | android::IInterface::* | \
      android::BpBinder::* | android::ProcessState::* | android::IPCThreadState::* | \
      android::IServiceManager::* | android::defaultServiceManager*)
      place libbinder.so "$owner" ;;
    android::SortedVectorImpl::*)
      place libutils.so SortedVectorImpl
      place libutils.so VectorImpl ;;
    android::RefBase::* | android::VectorImpl::* | android::Thread::* | \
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
    __errno_location)
      place libc.so __errno ;;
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
done

if [ -n "$doc" ]; then
  # The table's rows: "| `LIB` | `A`, `B` ... | note |" (or "| `LIB`, `LIB` |
  # nothing ... |"), from its heading to the next heading.
  declare -A listed=()
  rows=$(awk '/^#+ The compositor.s imports/ { on = 1; next } on && /^#/ { on = 0 } on && /^\| `/' "$doc")
  [ -n "$rows" ] || { echo "  FAIL $doc has no table of the compositor's imports"; status=1; }
  quoted() { grep -o '`[^`]*`' <<<"$1" | tr -d '`' || true; }
  while IFS='|' read -r _ libs what _; do
    for l in $(quoted "$libs"); do
      listed[$l]=$(quoted "$what" | paste -sd'|' -)
      if [ -z "${listed[$l]}" ] && ! grep -q '^ *nothing' <<<"$what"; then
        echo "  FAIL $doc lists no names for $l"
        status=1
      fi
    done
  done <<<"$rows"
  for l in "${!names[@]}"; do
    [ "$l" = unplaced ] && continue
    if [ -z "${listed[$l]+set}" ]; then
      echo "  FAIL $doc has no row for $l"
      status=1
      continue
    fi
    while read -r n; do
      [ -n "$n" ] || continue
      case "|${listed[$l]}|" in *"|$n|"*) ;; *)
        echo "  FAIL $doc does not list $n under $l"
        status=1 ;;
      esac
    done < <(tr '|' '\n' <<<"${names[$l]}")
  done
  for l in "${!listed[@]}"; do
    while read -r n; do
      [ -n "$n" ] || continue
      case "|${names[$l]-}|" in *"|$n|"*) ;; *)
        echo "  FAIL $doc lists $n under $l, which the build does not import from it"
        status=1 ;;
      esac
    done < <(tr '|' '\n' <<<"${listed[$l]}")
  done
fi

[ $status = 0 ] && echo OK || echo FAILED
exit $status
