#!/usr/bin/env bash
# check_hooks_finds_missing.sh PLATFORM WORK: scripts/check-hooks.sh on the
# host's headers laid out as a tree (PLATFORM, the repository's platform/),
# which carry every hook, and on stock-form copies made from them in WORK,
# each with one hook undone as stock 4.2.2 has it: the patched tree must
# pass, and each copy must fail naming exactly its hook. The lines of the
# patch that the host does not play (the EGL configuration, init.rc) are
# added to the tree here.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
platform=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
status=0

patched=$work/patched
bash "$top/tests/support/host_tree.sh" "$platform" "$patched" || exit 1
sf=frameworks/native/services/surfaceflinger
# The files a stock form edits, as copies of their own.
for f in SurfaceFlinger.h LayerBase.h; do
  rm "$patched/$sf/$f"
  cp "$platform/surfaceflinger/include/$f" "$patched/$sf/$f"
done
{
  cat "$platform/surfaceflinger/src/SurfaceFlinger.cpp"
  printf '%s\n' '// selectEGLConfig, as patched:' '    attribs[EGL_STENCIL_SIZE] = 8;'
} >"$patched/$sf/SurfaceFlinger.cpp"
mkdir -p "$patched/system/core/rootdir"
printf '%s\n' 'service surfaceflinger /system/bin/slyrsurfaceflinger' '    class main' \
  >"$patched/system/core/rootdir/init.rc"

if out=$(bash "$top/scripts/check-hooks.sh" "$patched" 2>&1) && grep -q '^every hook present$' <<<"$out"; then
  echo "patched: every hook present"
else
  echo "FAILED: the host's headers, which carry every hook:"$'\n'"$out"
  status=1
fi

# Each hook undone: its name in the check's report, the file, and the edit
# (perl, the whole file at once) that gives the stock form. First each alone,
# then all together: the stock tree, where every hook is missing.
stock=$work/stock
cp -a "$patched" "$stock"
expected=()
while IFS='|' read -r name file edit; do
  [ -n "$name" ] || continue
  variant=$work/stock-$(tr -c 'A-Za-z0-9\n' '_' <<<"$name")
  cp -a "$patched" "$variant"
  perl -0pi -e "$edit" "$variant/$file"
  if cmp -s "$patched/$file" "$variant/$file"; then
    echo "FAILED: the fixture cannot undo \"$name\" in $file: the edit no longer matches"
    status=1
    continue
  fi
  perl -0pi -e "$edit" "$stock/$file"
  expected+=("$name")
  out=$(bash "$top/scripts/check-hooks.sh" "$variant" 2>&1)
  rc=$?
  reported=$(grep '^MISSING: ' <<<"$out" | sed -E 's/^MISSING: (.*) \([^)]*\)(: .*)?$/\1/')
  if [ $rc -eq 1 ] && [ "$reported" = "$name" ]; then
    echo "stock $name: $(grep '^MISSING: ' <<<"$out")"
  else
    echo "FAILED: with \"$name\" undone the check said (exit $rc):"$'\n'"$out"
    status=1
  fi
done <<'TABLE'
~SurfaceFlinger protected|frameworks/native/services/surfaceflinger/SurfaceFlinger.h|s/^(    virtual ~SurfaceFlinger\(\);\n)/private:\n$1protected:\n/m
onTransact protected|frameworks/native/services/surfaceflinger/SurfaceFlinger.h|s/^(    virtual status_t onTransact\([^;]*;\n)/private:\n$1protected:\n/m
bootFinished protected|frameworks/native/services/surfaceflinger/SurfaceFlinger.h|s/^(    virtual void bootFinished\(\);\n)/private:\n$1protected:\n/m
mStateLock protected|frameworks/native/services/surfaceflinger/SurfaceFlinger.h|s/^(    mutable Mutex mStateLock;\n)/private:\n$1protected:\n/m
createNormalLayer protected virtual|frameworks/native/services/surfaceflinger/SurfaceFlinger.h|s/^    virtual (sp<Layer> createNormalLayer\([^;]*;\n)/private:\n    $1protected:\n/m
doComposeSurfaces protected virtual|frameworks/native/services/surfaceflinger/SurfaceFlinger.h|s/^    virtual (void doComposeSurfaces\([^;]*;\n)/private:\n    $1protected:\n/m
unblank protected|frameworks/native/services/surfaceflinger/SurfaceFlinger.h|s/^(    virtual void unblank\([^;]*;\n)/private:\n$1protected:\n/m
mLayerMap protected, surface binder to layer|frameworks/native/services/surfaceflinger/SurfaceFlinger.h|s/^    DefaultKeyedVector<wp<IBinder>, wp<Layer> > mLayerMap[^;]*;\n//m
drawWithOpenGL virtual|frameworks/native/services/surfaceflinger/LayerBase.h|s/^    virtual (void drawWithOpenGL\()/    $1/m
createLayer makes room in the layer map first|frameworks/native/services/surfaceflinger/SurfaceFlinger.cpp|s/^.*mLayerMap\.setCapacity\(.*\n//mg
createLayer fills the layer map|frameworks/native/services/surfaceflinger/SurfaceFlinger.cpp|s/^.*mLayerMap\.add\(.*\n//mg
removeLayer_l empties the layer map|frameworks/native/services/surfaceflinger/SurfaceFlinger.cpp|s/^.*mLayerMap\.removeItem.*\n//mg
selectEGLConfig asks for stencil bits|frameworks/native/services/surfaceflinger/SurfaceFlinger.cpp|s/^.*attribs\[EGL_STENCIL_SIZE\].*\n//mg
init starts the compositor's process|system/core/rootdir/init.rc|s|/system/bin/slyrsurfaceflinger|/system/bin/surfaceflinger|
TABLE

out=$(bash "$top/scripts/check-hooks.sh" "$stock" 2>&1)
rc=$?
reported=$(grep '^MISSING: ' <<<"$out" | sed -E 's/^MISSING: (.*) \([^)]*\)(: .*)?$/\1/')
if [ $rc -eq 1 ] && [ "$reported" = "$(printf '%s\n' "${expected[@]}")" ] && ! grep -q '^present: ' <<<"$out"; then
  echo "stock: all ${#expected[@]} hooks missing"
else
  echo "FAILED: on the stock form the check said (exit $rc):"$'\n'"$out"
  status=1
fi

[ $status = 0 ] && echo OK
exit $status
