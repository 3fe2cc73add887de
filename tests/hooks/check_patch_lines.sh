#!/usr/bin/env bash
# check_patch_lines.sh DOC PLATFORM: every line of code that the porting
# guide DOC gives under "The patch, line by line" is found in the host's
# double (PLATFORM, the repository's platform/), in the file the paragraph
# before it names (SurfaceFlinger.h, LayerBase.h or SurfaceFlinger.cpp), so
# the tests run what the guide tells an integrator to write. Blanks and
# line breaks are ignored, as are comments, lone braces and access labels;
# the platform's ALOGE is the host's __android_log_print with its tag, and
# the host's lock annotations (GUARDED_BY and the like) are left out. The
# lines of selectEGLConfig are not looked for: the host's EGL configuration
# is its GL layer's (docs/HOST-PLATFORM.md).
set -uo pipefail
doc=$1
platform=$2
status=0
declare -A host=()
for f in include/SurfaceFlinger.h include/LayerBase.h src/SurfaceFlinger.cpp; do
  host[$(basename "$f")]=$(sed -E 's/ (GUARDED_BY|REQUIRES|EXCLUDES)\([^)]*\)//g' "$platform/surfaceflinger/$f" |
    tr -d ' \t\n')
done

section=$(awk '/^### The patch, line by line/ { on = 1; next } on && /^#/ { exit } on' "$doc")
[ -n "$section" ] || { echo "FAILED: $doc has no section \"The patch, line by line\""; exit 1; }
# A block's file: the first the paragraph before it names, else the file of
# the block before (a paragraph that goes on in the same function).
file=""
para_file=""
new_para=true
in_code=false
checked=0
while IFS= read -r line; do
  if [[ $line == '```cpp' ]]; then
    in_code=true
    [ -n "$para_file" ] && file=$para_file
    [ -n "$file" ] || { echo "FAIL a block of code with no file named before it"; status=1; file=none; }
    continue
  fi
  if [[ $line == '```' ]]; then
    in_code=false
    para_file=""
    new_para=true
    continue
  fi
  if ! $in_code; then
    if [ -z "$line" ]; then
      new_para=true
      continue
    fi
    $new_para && para_file=""
    new_para=false
    # The host's EGL configuration is its GL layer's, not SurfaceFlinger's.
    [[ $line == *'`selectEGLConfig`'* ]] && para_file=unplayed
    if [ -z "$para_file" ] && [[ $line =~ \`(SurfaceFlinger\.h|LayerBase\.h|SurfaceFlinger\.cpp)\` ]]; then
      para_file=${BASH_REMATCH[1]}
    fi
    continue
  fi
  [ "$file" = unplayed ] && continue
  code=$(sed -E 's|//.*$||' <<<"$line" | tr -d ' \t')
  case $code in '' | '{' | '}' | 'protected:' | 'private:' | 'public:') continue ;; esac
  code=${code//ALOGE(/__android_log_print(ANDROID_LOG_ERROR,kTag,}
  checked=$((checked + 1))
  if [[ ${host[$file]-} != *"$code"* ]]; then
    echo "FAIL the host's $file lacks: $line"
    status=1
  fi
done <<<"$section"

[ $checked -gt 0 ] || { echo "FAILED: no line of code under \"The patch, line by line\""; exit 1; }
[ $status = 0 ] && echo "OK: $checked lines of the patch in the host's double" || echo FAILED
exit $status
