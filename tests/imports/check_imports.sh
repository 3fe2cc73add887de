#!/usr/bin/env bash
# check_imports.sh LIB RUNTIME [CATEGORY=PROVIDER...]
# Fails unless the shared library LIB imports only what a 4.2 phone has:
# symbols defined by the PROVIDER libraries (each shown under its CATEGORY),
# the C library and, with RUNTIME "c++", operator new/delete and the C++
# ABI's support routines (RUNTIME "c": nothing of C++). Never allowed: a TLS
# segment or TLS symbol, __tls_get_addr, __cxa_thread_atexit, any std::
# symbol (the phone's C library has no TLS, its C++ runtime no library).
# Prints every import by category and a last line "OK" or "FAILED: KINDS".
set -euo pipefail
lib=$1
runtime=$2
shift 2
faults=()
fault() { # KIND TEXT
  echo "  FAIL $2"
  case " ${faults[*]-} " in *" $1 "*) ;; *) faults+=("$1") ;; esac
}

declare -A provided=()
declare -A soname_ok=([libc.so.6]=1 [libm.so.6]=1)
for spec in "$@"; do
  category=${spec%%=*}
  file=${spec#*=}
  while read -r name; do
    provided[$name]=$category
  done < <(readelf --dyn-syms -W "$file" | awk '$7 != "UND" && $5 != "LOCAL" && NF >= 8 {sub(/@.*/, "", $8); print $8}')
  soname=$(readelf -dW "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  soname_ok[${soname:-$(basename "$file")}]=1
done
if [ "$runtime" = "c++" ]; then
  soname_ok[libstdc++.so.6]=1
  soname_ok[libgcc_s.so.1]=1
fi

echo "$(basename "$lib"):"
needed=$(readelf -dW "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
echo "  needs: $needed"
for n in $needed; do
  case $n in ld-linux*) continue ;; esac
  [ -n "${soname_ok[$n]-}" ] || fault needed "needs $n"
done

if readelf -lW "$lib" | grep -q '^ *TLS '; then
  fault tls-segment "TLS segment"
else
  echo "  TLS segment: none"
fi

declare -A lines=()
while read -r bind ndx type full; do
  name=${full%%@*}
  version=""
  [ "$name" != "$full" ] && version=${full#*@}
  version=${version#@}
  plain=$(c++filt -- "$name")
  if [ "$type" = TLS ]; then
    fault tls-symbol "TLS symbol $plain"
    continue
  fi
  stripped=$(sed -E 's/^(vtable|typeinfo|typeinfo name|VTT|construction vtable|guard variable) for //' <<<"$plain")
  case $name in
    __tls_get_addr | ___tls_get_addr) fault tls-get-addr "$plain"; continue ;;
    __cxa_thread_atexit | __cxa_thread_atexit_impl) fault thread-atexit "$plain"; continue ;;
  esac
  # std::nothrow is the tag of operator new's nothrow forms.
  case $stripped in
    std::nothrow) ;;
    std::* | __gnu_cxx::*) fault std-symbol "std:: symbol $plain"; continue ;;
  esac
  [ "$ndx" = UND ] || continue
  # The toolchain's own weak hooks, resolved to nothing on every system.
  case $name in _ITM_deregisterTMCloneTable | _ITM_registerTMCloneTable | __gmon_start__) continue ;; esac
  category=""
  if [ -n "${provided[$name]-}" ]; then
    category=${provided[$name]}
  elif [[ $version == GLIBC_* ]]; then
    category="C library"
  elif [ "$runtime" = "c++" ]; then
    case $name in
      _Znw* | _Zna* | _Zdl* | _Zda* | _ZSt7nothrow) category="operator new/delete" ;;
      __cxa_pure_virtual | __cxa_deleted_virtual | __cxa_guard_acquire | __cxa_guard_release | \
        __cxa_guard_abort | __cxa_atexit | __cxa_finalize | __aeabi_*) category="C++ ABI support" ;;
    esac
  fi
  if [ -z "$category" ]; then
    fault unknown "imports $plain${version:+ ($version)} from nothing allowed"
    continue
  fi
  lines[$category]+="${lines[$category]:+, }$plain"
done < <(readelf --dyn-syms -W "$lib" | awk 'NF >= 8 && $1 != "Num:" {print $5, $7, $4, $8}')

for category in $(printf '%s\n' "${!lines[@]}" | sort | tr ' ' '\a'); do
  category=${category//$'\a'/ }
  echo "  $category: ${lines[$category]}"
done

if [ ${#faults[@]} -gt 0 ]; then
  echo "FAILED: ${faults[*]}"
  exit 1
fi
echo "OK"
