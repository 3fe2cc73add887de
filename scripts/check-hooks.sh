#!/usr/bin/env bash
# check-hooks.sh TREE: says, for each hook that docs/PORTING.md asks a vendor
# to patch into an android-4.2.2 tree, whether the tree TREE has it:
# "present" or "missing" with the compiler's or the search's reason.
#
# The header hooks are checked by compiling a small probe per hook, as
# gnu++98 with the tree's include set (the compositor's folder on -I, the
# platform's project includes on -isystem, as the tree's build passes them;
# the compiler's own C library beneath, which is enough for declarations):
# a subclass that calls the base's hook (its access) and, for the virtual
# ones, overrides it with "override" (refused on a function that is not
# virtual). The lines in SurfaceFlinger.cpp and init.rc are looked for as
# text. The compiler, CXX (default clang++), must take "override" in
# gnu++98, as an extension: clang does, and GCC from 4.7 (the tree's own
# GCC 4.6 does not know it).
#
# Exit 0 when every hook is present, 1 when one is missing, 2 when the
# tree's headers cannot be compiled at all (the probes could say nothing).
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 TREE" >&2; exit 2; }
tree=$(cd "$1" 2>/dev/null && pwd) || { echo "check-hooks.sh: no folder $1" >&2; exit 2; }
cxx=${CXX:-clang++}
sf=$tree/frameworks/native/services/surfaceflinger
[ -f "$sf/SurfaceFlinger.h" ] ||
  { echo "check-hooks.sh: $tree has no frameworks/native/services/surfaceflinger/SurfaceFlinger.h" >&2; exit 2; }

# The tree's include set: core/config.mk's project includes, those it has.
args=(-std=gnu++98 -fsyntax-only -fno-exceptions -fno-rtti -DGL_GLEXT_PROTOTYPES
      -DEGL_EGLEXT_PROTOTYPES -I "$sf")
for d in system/core/include hardware/libhardware/include hardware/libhardware_legacy/include \
  hardware/ril/include libnativehelper/include frameworks/native/include \
  frameworks/native/opengl/include frameworks/av/include frameworks/base/include \
  frameworks/base/opengl/include external/skia/include; do
  [ -d "$tree/$d" ] && args+=(-isystem "$tree/$d")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# probe NAME BASE BODY: compiles a subclass of BASE with BODY; prints the
# first error on failure.
probe() {
  local file=$work/$1.cpp
  cat >"$file" <<EOF
#include "SurfaceFlinger.h"
#include "Layer.h"
namespace android {
class HookProbe : public $2 {
    HookProbe();
    ~HookProbe(); // defined nowhere: the probe asks nothing of the base's
$3
};
} // namespace android
EOF
  "$cxx" "${args[@]}" "$file" -o /dev/null 2>"$work/$1.err" && return 0
  grep -m1 -E 'error' "$work/$1.err" | sed -E "s|^[^ ]*$1\.cpp:[0-9:]* ||"
  return 1
}

if ! reason=$(probe baseline SurfaceFlinger ""); then
  echo "check-hooks.sh: the tree's compositor headers do not compile with $cxx:"
  sed 's/^/  /' "$work/baseline.err" | head -20
  exit 2
fi

missing=0
report() { # NAME WHERE OK [REASON]
  if [ "$3" = 0 ]; then
    echo "present: $1 ($2)"
  else
    echo "MISSING: $1 ($2)${4:+: $4}"
    missing=$((missing + 1))
  fi
}
# check NAME WHERE BASE BODY: the probe compiles in the background; the
# results are reported in order once all have run.
checks=()
check() {
  local n=$((${#checks[@]} + 1))
  checks+=("$1|$2|$n")
  (
    probe "probe$n" "$3" "$4" >"$work/probe$n.reason"
    echo $? >"$work/probe$n.rc"
  ) &
}

check "~SurfaceFlinger protected" SurfaceFlinger.h SurfaceFlinger \
  "    void probe() { this->SurfaceFlinger::~SurfaceFlinger(); }"
check "onTransact protected" SurfaceFlinger.h SurfaceFlinger \
  "    status_t probe(uint32_t c, const Parcel& d, Parcel* r, uint32_t f)
    { return SurfaceFlinger::onTransact(c, d, r, f); }"
check "bootFinished protected" SurfaceFlinger.h SurfaceFlinger \
  "    void probe() { SurfaceFlinger::bootFinished(); }"
check "mStateLock protected" SurfaceFlinger.h SurfaceFlinger \
  "    void probe() { Mutex::Autolock _l(mStateLock); }"
check "createNormalLayer protected virtual" SurfaceFlinger.h SurfaceFlinger \
  "    virtual sp<Layer> createNormalLayer(const sp<Client>& client, uint32_t w, uint32_t h,
                                        uint32_t flags, PixelFormat& format) override
    { return SurfaceFlinger::createNormalLayer(client, w, h, flags, format); }"
check "doComposeSurfaces protected virtual" SurfaceFlinger.h SurfaceFlinger \
  "    virtual void doComposeSurfaces(const sp<const DisplayDevice>& hw, const Region& dirty) override
    { SurfaceFlinger::doComposeSurfaces(hw, dirty); }"
check "unblank protected" SurfaceFlinger.h SurfaceFlinger \
  "    void probe(const sp<IBinder>& display) { SurfaceFlinger::unblank(display); }"
check "mLayerMap protected, surface binder to layer" SurfaceFlinger.h SurfaceFlinger \
  "    wp<Layer> probe(const wp<IBinder>& binder) { return mLayerMap.valueFor(binder); }"
check "drawWithOpenGL virtual" LayerBase.h Layer \
  "    virtual void drawWithOpenGL(const sp<const DisplayDevice>& hw, const Region& clip) const override
    { LayerBase::drawWithOpenGL(hw, clip); }"

wait
for c in "${checks[@]}"; do
  IFS='|' read -r name where n <<<"$c"
  report "$name" "$where" "$(cat "$work/probe$n.rc")" "$(cat "$work/probe$n.reason")"
done

# text NAME FILE STATEMENT: a statement of the patch (docs/PORTING.md, "The
# patch, line by line"), looked for in FILE with blanks and line breaks
# ignored, so that a reformatted line still counts.
text() {
  local file=$tree/$2
  if [ ! -f "$file" ]; then
    report "$1" "$2" 1 "no such file"
  elif tr -d ' \t\n' <"$file" | grep -qF -- "$(tr -d ' \t' <<<"$3")"; then
    report "$1" "$2" 0
  else
    report "$1" "$2" 1 "no \"$3\""
  fi
}
sf_cpp=frameworks/native/services/surfaceflinger/SurfaceFlinger.cpp
text "createLayer makes room in the layer map first" $sf_cpp \
  "mLayerMap.setCapacity(mLayerMap.size() + mLayerMap.size() / 2 + 4) < 0"
text "createLayer fills the layer map" $sf_cpp "mLayerMap.add(layer->getSurfaceBinder(), layer->getLayer());"
text "removeLayer_l empties the layer map" $sf_cpp "mLayerMap.removeItem(lbc->getSurfaceBinder());"
text "selectEGLConfig asks for stencil bits" $sf_cpp "attribs[EGL_STENCIL_SIZE] = 8;"
text "init starts the compositor's process" system/core/rootdir/init.rc \
  "service surfaceflinger /system/bin/slyrsurfaceflinger"

if [ "$missing" -gt 0 ]; then
  echo "$missing hook(s) missing"
  exit 1
fi
echo "every hook present"
