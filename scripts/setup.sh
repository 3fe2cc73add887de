#!/usr/bin/env bash
# setup.sh COMMAND: installs, from Debian's packages only, what one command
# of scripts/ needs, and nothing it does not:
#   emulator  the emulator's build and run (the tree's configuration, clang,
#             Mesa's EGL and GLES 1.1, the JDK, libpng)
#   tests     all five passes of scripts/test.sh: the above, the sanitizer
#             runtimes, clang-format, the platform's utilities to compare
#             with, valgrind, the ARM cross compiler, qemu and the armel
#             sysroot
#   bench     the benchmarks' build, and valgrind for their instruction counts
#   package   the ARM build of the bridge: the cross compiler and the sysroot
# Never removes a package: an install that would is refused before anything
# is installed, with the conflicting packages named.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The tree's configuration finds GoogleTest and Google Benchmark, so every
# command that builds needs them, the emulator's too. Mesa's llvmpipe and
# softpipe are both in libgl1-mesa-dri.
build=(
  build-essential cmake ninja-build clang
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless libpng-dev
)
arm=(g++-arm-linux-gnueabi qemu-user)

command=${1:-}
sysroot=false
case $command in
  emulator) packages=("${build[@]}") ;;
  tests)
    packages=("${build[@]}" libclang-rt-14-dev clang-format-14
              android-libutils-dev android-liblog-dev valgrind "${arm[@]}")
    sysroot=true ;;
  bench) packages=("${build[@]}" valgrind) ;;
  package) packages=("${build[@]}" "${arm[@]}"); sysroot=true ;;
  *)
    echo "usage: setup.sh emulator|tests|bench|package" >&2
    exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing for $command: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  # Asked one at a time, apt says which of the packages would remove which
  # installed ones (g++-arm-linux-gnueabi and g++-multilib cannot be
  # installed together, for one): nothing is installed then.
  conflicts=()
  for p in "${missing[@]}"; do
    removed=$(apt-get install -s -q --no-install-recommends "$p" 2>/dev/null |
              awk '$1 == "Remv" { printf "%s%s", sep, $2; sep = ", " }') || true
    [ -z "$removed" ] || conflicts+=("$p would remove $removed")
  done
  if [ ${#conflicts[@]} -gt 0 ]; then
    {
      echo "setup: nothing installed: installing what '$command' needs would remove packages of yours:"
      for c in "${conflicts[@]}"; do echo "  $c"; done
      echo "setup: setup.sh never removes a package. Remove the conflicting ones yourself if you can"
      echo "setup: do without them (apt-get remove PACKAGE), or use a machine or container without them."
    } >&2
    exit 1
  fi
  # --no-remove: should apt still find a removal, it refuses instead.
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! $SUDO apt-get install -y -q --no-remove --no-install-recommends "${missing[@]}" 2>&1 | tee "$log"; then
    # apt lists them after "The following packages will be REMOVED:".
    removed=$(awk '/^The following packages will be REMOVED/ { on = 1; next }
                   on && /^  / { for (i = 1; i <= NF; i++) { printf "%s%s", sep, $i; sep = ", " } next }
                   { on = 0 }' "$log" | tr -d '*')
    if [ -n "$removed" ] || grep -q 'remove is disabled' "$log"; then
      echo "setup: apt refused: installing ${missing[*]} would remove ${removed:-installed packages}." \
           "setup.sh never removes a package: remove the conflicting ones yourself if you can do without them" \
           "(apt-get remove PACKAGE), or use a machine or container without them." >&2
    fi
    exit 1
  fi
fi

# The armel sysroot of the ARM build (made once, then found ready).
if $sysroot; then
  bash "$here/sysroot.sh" >/dev/null
fi
