#!/usr/bin/env bash
# sysroot.sh [DIR]: prepares the armel sysroot that the ARM build links
# against and qemu-arm runs in, and prints its path. DIR defaults to
# $SLYR_SYSROOT, else a folder in the user's cache, so that clones share it.
#
# Debian's armel packages (the soft-float ABI, call-compatible with the
# phone's softfp) are resolved and downloaded by a private apt
# (its own architecture, package lists and an empty list of installed
# packages) and unpacked with dpkg-deb; the host's dpkg never sees them,
# so nothing of the host is installed or upgraded. Absolute symlinks are
# rewritten to point inside the sysroot. Skipped when already complete.
set -euo pipefail
root=${1:-${SLYR_SYSROOT:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/slyr/sysroot-armel}}

packages=(
  libc6-dev libstdc++-12-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jre-headless libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# What the sysroot is made from and where (its links name its own path):
# a change of either makes it again.
stamp_text="armel 1 ${packages[*]} at $root"
stamp=$root/.slyr-sysroot
ready() { [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; }
if ready; then
  echo "$root"
  exit 0
fi
# One preparation at a time; a second caller waits and finds it ready.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
if ready; then
  echo "$root"
  exit 0
fi

echo "sysroot: preparing $root" >&2
work=$root.tmp
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/tree"
: > "$work/apt/status"
apt_opts=(
  -o APT::Architecture=armel -o APT::Architectures::=armel
  -o Dir::State="$work/apt" -o Dir::State::Lists="$work/apt/lists"
  -o Dir::State::status="$work/apt/status"
  -o Dir::Cache="$work/apt" -o Dir::Cache::archives="$work/apt/archives"
  -o Debug::NoLocking=1 -o APT::Install-Recommends=0 -o APT::Get::AllowUnauthenticated=0
  -o APT::Sandbox::User=root
)
export DEBIAN_FRONTEND=noninteractive
apt-get "${apt_opts[@]}" update -q >/dev/null
# Resolves every dependency against the empty list, then only downloads.
apt-get "${apt_opts[@]}" install -y -q --download-only "${packages[@]}" >/dev/null

for deb in "$work"/apt/archives/*.deb; do
  dpkg-deb -x "$deb" "$work/tree"
done

# Absolute links (libfoo.so -> /lib/arm-linux-gnueabi/libfoo.so.1, the
# JVM's links into /etc) would leave the sysroot: point them inside it.
while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  case $target in
    /*) ln -sfn "$root$target" "$link" ;;
  esac
done < <(find "$work/tree" -type l -print0)
rm -rf "$root"
mv "$work/tree" "$root"
rm -rf "$work"
echo "$stamp_text" > "$stamp"
echo "sysroot: ready" >&2
echo "$root"
