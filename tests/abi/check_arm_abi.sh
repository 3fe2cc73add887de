#!/usr/bin/env bash
# check_arm_abi.sh LIB [TOOLCHAIN_FILE...]
# Fails unless the ARM ELF file LIB is built for the phone's ABI,
# armeabi-v7a: float arguments in core registers (not the hard-float
# convention), ARMv7-A or later, no FPU beyond VFPv3-D16 and no NEON, and
# Thumb-2 code in every function of its own. The functions defined by the
# TOOLCHAIN_FILEs (the C runtime's start-up objects, libgcc.a), which the
# armel sysroot builds for ARMv5TE in ARM mode, do not count.
# Prints what it read and a last line "OK" or "FAILED: KINDS".
set -euo pipefail
lib=$1
shift
readelf=${READELF:-readelf}
nm=${NM:-nm}
faults=()
fault() { # KIND TEXT
  echo "  FAIL $2"
  case " ${faults[*]-} " in *" $1 "*) ;; *) faults+=("$1") ;; esac
}

echo "$(basename "$lib"):"
attrs=$("$readelf" -A "$lib")
tag() { sed -n "s/^ *$1: //p" <<<"$attrs" | head -1; }
arch=$(tag Tag_CPU_arch)
profile=$(tag Tag_CPU_arch_profile)
vfp_args=$(tag Tag_ABI_VFP_args)
fp=$(tag Tag_FP_arch)
simd=$(tag Tag_Advanced_SIMD_arch)
thumb=$(tag Tag_THUMB_ISA_use)
echo "  arch ${arch:-none} (${profile:-no profile}), FP ${fp:-none}, SIMD ${simd:-none}, Thumb ${thumb:-none}, float arguments in ${vfp_args:-core registers}"

[ -n "$attrs" ] || fault no-attributes "no ARM attributes"
# Absent means the base convention: core registers.
case $vfp_args in
  "" | AAPCS | compatible) ;;
  *) fault hard-float "float arguments in $vfp_args (the phone passes them in core registers)" ;;
esac
case $arch in
  v7 | v7E-M | v8 | v8-R | v8-M.* | v8.* | v9*) ;;
  *) fault old-arch "architecture ${arch:-unknown} is below ARMv7-A" ;;
esac
case $profile in
  Application | "") ;;
  *) fault profile "profile $profile, not Application" ;;
esac
case $fp in
  "" | VFPv1 | VFPv2 | VFPv3-D16) ;;
  *) fault fpu "FPU $fp beyond VFPv3-D16" ;;
esac
[ -z "$simd" ] || fault neon "uses $simd"
[ "$thumb" = Thumb-2 ] || fault thumb-isa "Thumb ISA ${thumb:-none}, not Thumb-2"

# The toolchain's own functions.
declare -A toolchain=()
for file in "$@"; do
  while read -r name; do
    toolchain[$name]=1
  done < <("$nm" --defined-only "$file" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TtWw]$/ {print $3}')
done

# Functions from the full symbol table if there is one, else the exported
# ones: a Thumb function's address has its low bit set. Unnamed ones are the
# linker's veneers (a Thumb tail branch to an ARM-mode PLT entry needs one),
# no code of ours.
table=--syms
"$readelf" -SW "$lib" | grep -q ' \.symtab ' || table=--dyn-syms
declare -a starts=() ends=() names=()
own=0
while read -r value size name; do
  [ -n "${toolchain[$name]-}" ] && continue
  address=$((16#$value))
  if ((address & 1)); then
    starts+=($((address & ~1)))
    ends+=($((address - 1 + size)))
    names+=("$name")
    own=$((own + 1))
  else
    fault arm-mode "ARM-mode function $name"
  fi
done < <("$readelf" "$table" -W "$lib" | awk '$4 == "FUNC" && $7 != "UND" && $8 != "" {print $2, $3, $8}' | sort -u)
echo "  Thumb functions of its own: $own"

# ARM-mode code inside a function of its own ($a mapping symbols), e.g.
# from inline assembly that switches to ARM.
while read -r value; do
  address=$((16#$value))
  for i in "${!starts[@]}"; do
    if ((address >= starts[i] && address < ends[i])); then
      fault arm-mode "ARM-mode code in ${names[i]} at 0x$value"
    fi
  done
done < <("$readelf" --syms -W "$lib" 2>/dev/null | awk '$8 ~ /^\$a/ {print $2}' | sort -u)

if [ ${#faults[@]} -gt 0 ]; then
  echo "FAILED: ${faults[*]}"
  exit 1
fi
echo "OK"
