#!/usr/bin/env bash
# check_phone_form.sh LIB
# Exit 0 when LIB is liblyrOpen3d.so as a 4.2 phone's dynamic linker loads
# it, else 1. It checks:
#   - NEEDED exactly libc.so and liblog.so (libdl.so, libm.so allowed too);
#   - the symbols in DT_HASH, which is all the 4.2 linker reads;
#   - no symbol versions, no RUNPATH or RPATH, no TLS, no text relocations;
#   - soname liblyrOpen3d.so;
#   - it exports exactly the bridge's own names: the JNI methods of its Java
#     classes (bridge/java) and what bridge/lyrOpen3d.h and
#     bridge/Scrambler.h declare, nothing else (none of a C runtime's);
#   - every import is a name the phone's libc.so or liblog.so exports
#     (bridge/phone/libc.names, liblog.names);
#   - the phone's ABI (check_arm_abi.sh).
# Prints what it read and a last line "OK" or "FAILED: KINDS".
set -euo pipefail
lib=$1
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
readelf=${READELF:-readelf}
faults=()
fault() { # KIND TEXT
  echo "  FAIL $2"
  case " ${faults[*]-} " in *" $1 "*) ;; *) faults+=("$1") ;; esac
}

echo "$(basename "$lib"):"
dynamic=$("$readelf" -dW "$lib")
entries() { sed -n "s/.*($1) *.*\[\(.*\)\]/\1/p" <<<"$dynamic"; }
has() { grep -q "($1)" <<<"$dynamic"; }

needed=$(entries NEEDED | tr '\n' ' ')
echo "  needs: $needed"
for n in $needed; do
  case $n in libc.so | liblog.so | libdl.so | libm.so) ;; *) fault needed "needs $n" ;; esac
done
for n in libc.so liblog.so; do
  case " $needed " in *" $n "*) ;; *) fault needed "does not need $n" ;; esac
done
soname=$(entries SONAME)
[ "$soname" = liblyrOpen3d.so ] || fault soname "soname '${soname}', not liblyrOpen3d.so"
has HASH || fault hash "no DT_HASH, the only symbol table the 4.2 linker reads"
for tag in VERNEED VERDEF VERSYM; do
  has "$tag" && fault versions "symbol versions (DT_$tag)"
done
"$readelf" -VW "$lib" | grep -q 'Version needs section' && fault versions "version requirements"
for tag in RUNPATH RPATH; do
  has "$tag" && fault runpath "$tag $(entries "$tag")"
done
if has TEXTREL || grep -q '(FLAGS).*TEXTREL' <<<"$dynamic"; then
  fault textrel "text relocations"
fi
"$readelf" -lW "$lib" | grep -q '^ *TLS ' && fault tls "TLS segment"
grep -q '(FLAGS).*STATIC_TLS' <<<"$dynamic" && fault tls "static TLS"

# The bridge's names by design.
declare -A design=()
for header in "$top/bridge/lyrOpen3d.h" "$top/bridge/Scrambler.h"; do
  while read -r n; do design[$n]=1; done < <(
    sed -n '/^extern "C" {/,/^}$/p' "$header" |
      grep -v '^ *//' |
      sed -nE 's/^[A-Za-z_].*[ *]([A-Za-z_][A-Za-z0-9_]*)\(.*\);.*/\1/p; s/^extern .*[ *]([A-Za-z_][A-Za-z0-9_]*);.*/\1/p')
done
while IFS= read -r -d '' java; do
  class=${java#"$top/bridge/java/"}
  class=${class%.java}
  prefix=Java_$(sed 's/_/_1/g; s#/#_#g' <<<"$class")
  while read -r m; do design[${prefix}_${m//_/_1}]=1; done < <(
    sed -nE 's/.*\bnative\b[^(]*[ ]([A-Za-z_][A-Za-z0-9_]*)\(.*/\1/p' "$java")
done < <(find "$top/bridge/java" -name '*.java' -print0)

declare -A phone=()
while read -r n; do phone[$n]=1; done < <(grep -hv '^#' "$top/bridge/phone/libc.names" "$top/bridge/phone/liblog.names")

declare -A exported=()
imports=()
while read -r bind ndx name; do
  name=${name%%@*}
  if [ "$ndx" = UND ]; then
    [ -n "${phone[$name]-}" ] || fault imports "imports $name, which the phone's libc.so and liblog.so do not export"
    imports+=("$name")
  elif [ "$bind" != LOCAL ]; then
    exported[$name]=1
    [ -n "${design[$name]-}" ] || fault exports "exports $name, not one of the bridge's own names"
  fi
done < <("$readelf" --dyn-syms -W "$lib" | awk 'NF >= 8 && $1 != "Num:" {print $5, $7, $8}')
missing=()
for n in "${!design[@]}"; do
  [ -n "${exported[$n]-}" ] || missing+=("$n")
done
[ ${#missing[@]} -eq 0 ] || fault exports "does not export ${#missing[@]} of the bridge's names: $(printf '%s\n' "${missing[@]}" | sort | tr '\n' ' ')"
echo "  exports: ${#exported[@]} names (of ${#design[@]} by design)"
echo "  imports: ${imports[*]-}"

abi=$(bash "$here/check_arm_abi.sh" "$lib") || fault abi "not the phone's ABI"
sed -n '2,$p' <<<"$abi" | grep -v '^OK$' || true

if [ ${#faults[@]} -gt 0 ]; then
  echo "FAILED: ${faults[*]}"
  exit 1
fi
echo "OK"
