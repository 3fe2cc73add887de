#!/usr/bin/env bash
# package.sh [ARMBUILD]: the app developer's package, dist/open3d-VERSION.aar
# (VERSION from the file VERSION), in the Android library archive layout:
#   AndroidManifest.xml             package com.Norwil, minimum SDK 17
#   classes.jar                     com.Norwil.Open3d and
#                                   com.Caldoran.GetClassList.GetClasslist,
#                                   Java 7 class files (a 4.2 app's tools
#                                   read no later ones)
#   jni/armeabi-v7a/liblyrOpen3d.so the bridge as a phone loads it
#   proguard.txt                    keeps the two classes' names, which
#                                   the library's JNI methods are bound by
#   R.txt, res/                     empty; older Android Gradle plugins
#                                   refuse an archive without them
# The library comes from the ARM build ARMBUILD (default build/arm), which
# is configured and brought up to date for it first. It ships stripped, as
# an app's native libraries ship; the file as built, with its symbols and
# line tables, is kept beside the archive for reading a phone's crash
# (ndk-stack -sym dist/open3d-VERSION-symbols/armeabi-v7a):
#   dist/open3d-VERSION-symbols/armeabi-v7a/liblyrOpen3d.so
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" package
build=${1:-$top/build/arm}
version=$(tr -d '[:space:]' <"$top/VERSION")
case $version in
  '' | *[!0-9A-Za-z.-]*) echo "package.sh: VERSION holds no version: '$version'" >&2; exit 1 ;;
esac
dist=$top/dist
aar=$dist/open3d-$version.aar

# The library shipped: the bridge's phone form, the very file the ARM
# pass's bridge tests load, refused unless its check passes.
lib=$build/bridge/phone/liblyrOpen3d.so
bash "$top/scripts/build.sh" "$build" "" arm lyrOpen3d_phone >/dev/null
[ -f "$lib" ] || { echo "package.sh: $lib was not built" >&2; exit 1; }
nm=$(command -v arm-linux-gnueabi-nm || echo nm)
strip=$(command -v arm-linux-gnueabi-strip) || { echo "package.sh: no arm-linux-gnueabi-strip" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/classes" "$stage/aar/jni/armeabi-v7a" "$stage/aar/res"

# As the NDK strips: the symbol table, debug sections and everything else
# the dynamic linker does not read go; the dynamic symbols stay.
"$strip" --strip-unneeded -o "$stage/aar/jni/armeabi-v7a/liblyrOpen3d.so" "$lib"
NM=$nm bash "$top/tests/abi/check_phone_form.sh" "$stage/aar/jni/armeabi-v7a/liblyrOpen3d.so" >/dev/null ||
  { echo "package.sh: $lib, stripped, is not the phone form (tests/abi/check_phone_form.sh)" >&2; exit 1; }

# Java 7 class files, from the JDK the build chooses (cmake/Jdk.cmake):
# JDK 17 still writes them (JDK 20 no longer does). It warns that 7 is
# obsolete; that warning is expected and turned off, and nothing here turns
# warnings into errors.
jdk=${JAVA_HOME:-}
[ -z "$jdk" ] && [ -x /usr/lib/jvm/java-17-openjdk-amd64/bin/javac ] && jdk=/usr/lib/jvm/java-17-openjdk-amd64
javac=javac jar=jar
[ -n "$jdk" ] && javac=$jdk/bin/javac jar=$jdk/bin/jar
"$javac" --release 7 -Xlint:-options -encoding UTF-8 -d "$stage/classes" \
  "$top/bridge/java/com/Norwil/Open3d.java" \
  "$top/bridge/java/com/Caldoran/GetClassList/GetClasslist.java"
"$jar" --create --file "$stage/aar/classes.jar" -C "$stage/classes" .

: >"$stage/aar/R.txt"
cat >"$stage/aar/proguard.txt" <<'EOF'
# liblyrOpen3d's native methods are bound by these classes' and methods' names.
-keep class com.Norwil.Open3d { *; }
-keep class com.Caldoran.GetClassList.GetClasslist { *; }
EOF
cat >"$stage/aar/AndroidManifest.xml" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<manifest xmlns:android="http://schemas.android.com/apk/res/android"
    package="com.Norwil"
    android:versionName="$version">
    <uses-sdk android:minSdkVersion="17" />
</manifest>
EOF

# Written beside and then moved, so an interrupted run leaves no half archive.
mkdir -p "$dist"
(cd "$stage/aar" && "$jar" --create --no-manifest --file "$stage/open3d.aar" \
  AndroidManifest.xml classes.jar proguard.txt R.txt res jni)
symbols=$dist/open3d-$version-symbols/armeabi-v7a
mkdir -p "$symbols"
cp "$lib" "$symbols/liblyrOpen3d.so.part"
mv -f "$symbols/liblyrOpen3d.so.part" "$symbols/liblyrOpen3d.so"
mv -f "$stage/open3d.aar" "$aar"
echo "$aar"
