#!/usr/bin/env bash
# check_finds_faults.sh AAR WORKDIR OTHERLIB PHONE_CHECK UNSTRIPPED: the
# package check refuses packages that differ from the good one AAR in one
# fault each; OTHERLIB is a library that PHONE_CHECK refuses, UNSTRIPPED the
# packaged library as built.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
good=$1
work=$2
other_lib=$3
phone_check=$4
unstripped=$5
jar=${JAR:-jar}
rm -rf "$work"
mkdir -p "$work"
status=0

# spoil NAME EXPECTED...: repacks $work/NAME/tree (spoilt by the caller) and
# runs the check on it, which must fail saying each EXPECTED.
spoil() {
  local name=$1 expected out
  shift
  (cd "$work/$name/tree" && "$jar" --create --no-manifest --file "$work/$name.aar" \
    $(find . -mindepth 1 -maxdepth 1 | sed 's|^\./||' | LC_ALL=C sort))
  if out=$(bash "$here/check_package.sh" "$work/$name.aar" "$work/$name/unpacked" "$phone_check" 2>&1); then
    echo "FAILED: the check passed a package with $name"
    status=1
    return
  fi
  for expected in "$@"; do
    if ! grep -qF "$expected" <<<"$out"; then
      echo "FAILED: with $name the check did not say \"$expected\":"$'\n'"$out"
      status=1
      return
    fi
  done
  echo "refused: $name"
}

good_tree() {
  mkdir -p "$work/$1/tree"
  (cd "$work/$1/tree" && "$jar" xf "$good")
  echo "$work/$1/tree"
}

# Class files of a later Java: version 52 (Java 8) in Open3d.class.
t=$(good_tree java8-classes)
mkdir "$t/classes"
(cd "$t/classes" && "$jar" xf "$t/classes.jar")
printf '\x00\x34' | dd of="$t/classes/com/Norwil/Open3d.class" bs=1 seek=6 conv=notrunc status=none
rm "$t/classes.jar"
(cd "$t/classes" && "$jar" --create --file "$t/classes.jar" .)
rm -rf "$t/classes"
spoil java8-classes "com/Norwil/Open3d.class: class file version 52, not 51"

# No library for the phone's ABI.
t=$(good_tree no-library)
rm -r "$t/jni"
spoil no-library "entries:"

# A manifest asking for a later Android.
t=$(good_tree later-sdk)
sed -i 's/minSdkVersion="17"/minSdkVersion="19"/' "$t/AndroidManifest.xml"
spoil later-sdk "minimum SDK is not 17"

# A library in the right place that is not the phone form.
t=$(good_tree not-phone-form)
cp "$other_lib" "$t/jni/armeabi-v7a/liblyrOpen3d.so"
spoil not-phone-form "library: not the phone form"

# The library as built, its symbols and line tables still in.
t=$(good_tree unstripped)
cp "$unstripped" "$t/jni/armeabi-v7a/liblyrOpen3d.so"
spoil unstripped "library: not stripped, it has .symtab" "library: not stripped, it has .debug_info" \
  "strings name the build machine's"

exit $status
