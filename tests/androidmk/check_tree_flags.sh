#!/usr/bin/env bash
# check_tree_flags.sh MK PLATFORM WORK CXX SRCDIR...
# Compiles every C++ source of the target modules of the Android.mk MK as a
# 4.2.2 tree compiles it: the arguments in the build's order and with its
# -I/-isystem split (tree.mk), the host's platform headers (PLATFORM, the
# repository's platform/) placed where a tree keeps the platform's, and the
# compiler CXX (clang) in GCC 4.6's default language, gnu++98. WORK is
# emptied and becomes the tree's top; MK is copied to vendor/slyr/compositor
# with the files of each SRCDIR beside it.
#
# The host's headers are written warning-free; the platform's are not. Its
# LayerBase.h defines an inline virtual whose parameter is unused, which
# -Wextra reports wherever the header is not a system header. The tree's copy
# of the host's LayerBase.h gains one such inline, so that the headers'
# warnings reach this compile as the stock headers' reach a tree's.
# Prints each source's result and a last line "OK" or "FAILED".
set -uo pipefail
mk=$1
platform=$2
work=$3
cxx=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
module_dir=$work/vendor/slyr/compositor
mkdir -p "$module_dir"
for d in "$@"; do
  for f in "$d"/*; do
    [ -f "$f" ] && ln -sf "$(cd "$(dirname "$f")" && pwd)/$(basename "$f")" "$module_dir/"
  done
done
rm -f "$module_dir/Android.mk"
cp "$mk" "$module_dir/Android.mk"

status=0
bash "$here/../support/host_tree.sh" "$platform" "$work" || status=1
layer_base=$work/frameworks/native/services/surfaceflinger/LayerBase.h
rm -f "$layer_base"
awk '{ print }
     /^class LayerBase : public RefBase \{/ { in_class = 1 }
     in_class && /^public:/ {
       print "    virtual void updateTransformHint(const sp<const DisplayDevice>& hw) const { }"
       in_class = 0
     }' "$platform/surfaceflinger/include/LayerBase.h" >"$layer_base"
grep -q updateTransformHint "$layer_base" || { echo "FAIL no class LayerBase in the host's LayerBase.h"; status=1; }

# A board of its own and the one board condition of the platform's
# compositor module that reaches code the compositor compiles.
for board in generic omap3; do
  commands=$(cd "$work" && make -s -f "$here/tree.mk" MK=vendor/slyr/compositor/Android.mk \
    PRINT=commands TARGET_BOARD_PLATFORM=$board) || { echo "FAILED: make could not read $mk"; exit 1; }
  [ -n "$commands" ] || { echo "FAILED: $mk compiles no C++ source"; exit 1; }
  echo "board $board: $(head -1 <<<"$commands" | cut -f2)"
  while IFS=$'\t' read -r source args; do
    # shellcheck disable=SC2086 # the arguments are make's words
    if out=$(cd "$work" && "$cxx" -std=gnu++98 -fsyntax-only $args "$source" 2>&1); then
      echo "  compiles: $source"
    else
      echo "  FAIL $source:"
      sed 's/^/      /' <<<"$out" | head -20
      status=1
    fi
  done <<<"$commands"
done

[ $status = 0 ] && echo OK || echo FAILED
exit $status
