#!/usr/bin/env bash
# make_stubs.sh OUTDIR CC NM CFLAGS OBJECT...
# Writes OUTDIR/libc.so and OUTDIR/liblog.so, the libraries the phone form
# of the bridge links against: each defines exactly the names that the
# OBJECTs import from it, as empty functions, under the phone's soname.
# The phone's own lists of names (libc.names, liblog.names beside this
# script) decide where a name comes from; a name found in neither is
# refused, and nothing is written. OUTDIR/imports.txt lists every import
# with its library. libgcc's helpers are linked in statically.
set -euo pipefail
out=$1 cc=$2 nm=$3 cflags=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)

names() { grep -v '^#' "$1"; }
declare -A from=()
while read -r n; do from[$n]=liblog.so; done < <(names "$here/liblog.names")
while read -r n; do from[$n]=libc.so; done < <(names "$here/libc.names")
declare -A static=()
while read -r n; do static[$n]=1; done < <("$nm" --defined-only "$("$cc" -print-libgcc-file-name)" 2>/dev/null |
  awk 'NF == 3 && $2 ~ /^[TW]$/ {print $3}')

declare -A defined=()
while read -r n; do defined[$n]=1; done < <("$nm" --defined-only "$@" | awk 'NF == 3 {print $3}')

refused=()
declare -A lists=([libc.so]="" [liblog.so]="")
imports=""
for n in $("$nm" --undefined-only "$@" | awk 'NF == 2 && $1 == "U" {print $2}' | sort -u); do
  [ -n "${defined[$n]-}" ] && continue
  case $n in _GLOBAL_OFFSET_TABLE_) continue ;; esac
  if [ -n "${static[$n]-}" ]; then
    imports+="$n libgcc.a"$'\n'
  elif [ -n "${from[$n]-}" ]; then
    lists[${from[$n]}]+="$n "
    imports+="$n ${from[$n]}"$'\n'
  else
    refused+=("$n")
  fi
done
if [ ${#refused[@]} -gt 0 ]; then
  for n in "${refused[@]}"; do
    echo "make_stubs.sh: imports $n, which the phone's libc.so and liblog.so do not export" >&2
  done
  exit 1
fi

mkdir -p "$out"
for lib in libc.so liblog.so; do
  src=$out/${lib%.so}.c
  : >"$src.tmp"
  for n in ${lists[$lib]}; do
    echo "void $n(void) {}" >>"$src.tmp"
  done
  mv "$src.tmp" "$src"
  # shellcheck disable=SC2086 # the flags are words
  "$cc" $cflags -fno-builtin -w -shared -nostdlib -Wl,--hash-style=sysv -Wl,-soname,$lib -o "$out/$lib.tmp" "$src"
  mv "$out/$lib.tmp" "$out/$lib"
done
printf '%s' "$imports" >"$out/imports.txt"
