#!/usr/bin/env bash
# check_package.sh AAR UNPACKED [PHONE_CHECK [SYMBOLS]]: unpacks the app
# developer's package into UNPACKED (emptied first) and checks what an app's
# tools and a 4.2 phone need of it: the archive's entries, the manifest,
# Java 7 class files of the two classes the library binds, and a 32-bit ARM
# library with the bridge's JNI methods, stripped as an app ships it (no
# .symtab, no .debug_* section, no path of the build machine: the
# repository's, the toolchain's under /usr/, those in BUILD_PATHS, separated
# by ":"); PHONE_CHECK, when given, is the phone-form check the library must
# pass; SYMBOLS, the unstripped library kept beside the archive, which must
# be the same library with its symbols. Prints every fault found; exit 1 on
# any.
set -uo pipefail
aar=$1
unpacked=$2
phone_check=${3:-}
symbols=${4:-}
top=$(cd "$(dirname "$0")/../.." && pwd)
jar=${JAR:-jar}
faults=0
fault() {
  echo "FAILED: $*"
  faults=$((faults + 1))
}

[ -f "$aar" ] || { echo "FAILED: no package $aar (scripts/package.sh writes it)"; exit 1; }
rm -rf "$unpacked"
mkdir -p "$unpacked"
aar=$(cd "$(dirname "$aar")" && pwd)/$(basename "$aar")
(cd "$unpacked" && "$jar" xf "$aar") || { echo "FAILED: $aar is not a zip archive"; exit 1; }

# Exactly these entries: another ABI's library or a stray file is a fault.
expected="AndroidManifest.xml
R.txt
classes.jar
jni/
jni/armeabi-v7a/
jni/armeabi-v7a/liblyrOpen3d.so
proguard.txt
res/"
entries=$("$jar" tf "$aar" | LC_ALL=C sort)
[ "$entries" = "$expected" ] || fault "entries:"$'\n'"$entries"$'\n'"expected:"$'\n'"$expected"

manifest=$unpacked/AndroidManifest.xml
if [ -f "$manifest" ]; then
  grep -q '<manifest [^>]*package="com.Norwil"' <(tr '\n' ' ' <"$manifest") ||
    fault "manifest: no package=\"com.Norwil\""
  grep -q '<uses-sdk [^>]*android:minSdkVersion="17"' "$manifest" ||
    fault "manifest: minimum SDK is not 17"
fi

grep -qx -- '-keep class com.Norwil.Open3d { \*; }' "$unpacked/proguard.txt" 2>/dev/null ||
  fault "proguard.txt does not keep com.Norwil.Open3d"

# The classes: exactly the two, each a Java 7 class file (major version 51).
if [ -f "$unpacked/classes.jar" ]; then
  classes=$(mktemp -d)
  (cd "$classes" && "$jar" xf "$unpacked/classes.jar")
  found=$(cd "$classes" && find . -name '*.class' | sed 's|^\./||' | LC_ALL=C sort)
  want="com/Caldoran/GetClassList/GetClasslist.class
com/Norwil/Open3d.class"
  [ "$found" = "$want" ] || fault "classes.jar holds:"$'\n'"$found"
  for c in $found; do
    header=$(od -An -tx1 -N8 "$classes/$c" | tr -d ' \n')
    magic=${header:0:8}
    major=$((16#${header:12:4}))
    [ "$magic" = cafebabe ] || fault "$c: not a class file"
    [ "$major" -eq 51 ] || fault "$c: class file version $major, not 51 (Java 7)"
    echo "$c: class file version $major"
  done
  rm -rf "$classes"
fi

lib=$unpacked/jni/armeabi-v7a/liblyrOpen3d.so
if [ -f "$lib" ]; then
  header=$(readelf -h "$lib" 2>/dev/null)
  grep -q 'Class:[[:space:]]*ELF32' <<<"$header" || fault "library: not 32-bit ELF"
  grep -q 'Machine:[[:space:]]*ARM' <<<"$header" || fault "library: not ARM"
  grep -q 'Type:[[:space:]]*DYN' <<<"$header" || fault "library: not a shared library"
  readelf -d "$lib" | grep -q 'SONAME.*\[liblyrOpen3d.so\]' || fault "library: soname is not liblyrOpen3d.so"
  exported=$(readelf --dyn-syms -W "$lib" | awk '$5 == "GLOBAL" && $7 != "UND" {print $8}')
  for m in Java_com_Norwil_Open3d_init Java_com_Norwil_Open3d_Get3DBrand \
    Java_com_Norwil_Open3d_Open3D Java_com_Norwil_Open3d_GetLGPlay \
    Java_com_Norwil_Open3d_GetShartObject Java_com_Norwil_Open3d_delobj \
    Java_com_Norwil_Open3d_IsPLRlyr Java_com_Caldoran_GetClassList_GetClasslist_InItHtc; do
    grep -qx "$m" <<<"$exported" || fault "library: does not export $m"
  done
  sections=$(readelf -SW "$lib" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p')
  for section in $(grep -E '^\.(symtab|debug_)' <<<"$sections"); do
    fault "library: not stripped, it has $section"
  done
  IFS=: read -r -a build_paths <<<"$top:/usr/:${BUILD_PATHS-}"
  for path in "${build_paths[@]}"; do
    [ -n "$path" ] || continue
    found=$(strings -a "$lib" | grep -cF -- "$path" || true)
    [ "$found" -eq 0 ] || fault "library: $found strings name the build machine's $path"
  done
  if [ -n "$symbols" ]; then
    if [ ! -f "$symbols" ]; then
      fault "no unstripped library $symbols beside the package"
    else
      readelf -SW "$symbols" | grep -q ' \.symtab ' || fault "$symbols has no symbol table"
      [ "$(readelf --dyn-syms -W "$symbols" | awk 'NF >= 8 {print $8}')" = \
        "$(readelf --dyn-syms -W "$lib" | awk 'NF >= 8 {print $8}')" ] ||
        fault "$symbols is not the packaged library: their dynamic symbols differ"
    fi
  fi
  if [ -n "$phone_check" ]; then
    bash "$phone_check" "$lib" || fault "library: not the phone form ($phone_check)"
  fi
fi

[ "$faults" -eq 0 ] || exit 1
echo "package $aar: layout, manifest, classes and library as expected"
