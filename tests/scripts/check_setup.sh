#!/usr/bin/env bash
# check_setup.sh SCRIPTS: runs a copy of SCRIPTS/setup.sh with stand-ins for
# dpkg-query, apt-get, sudo and sysroot.sh, which record what they are
# asked, and checks each command's requests.
set -uo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/scripts"
cp "$scripts/setup.sh" "$work/scripts/setup.sh"
log=$work/calls

# The sysroot is made by its own script, which only records that it ran.
cat >"$work/scripts/sysroot.sh" <<STUB
#!/usr/bin/env bash
echo "sysroot.sh \$*" >>"$log"
STUB
# Installed: every package but those in FAKE_MISSING.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
p=${!#}
case " ${FAKE_MISSING:-} " in
  *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; exit 1 ;;
esac
printf 'install ok installed'
STUB
# FAKE_CONFLICT="PKG REMOVED": installing PKG removes REMOVED; with
# FAKE_SIMULATION_HIDES set, only the real install finds it (and refuses
# with --no-remove, as apt does).
cat >"$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "apt-get \$*" >>"$log"
read -r pkg removed <<<"\${FAKE_CONFLICT:-}"
wants=false
for a in "\$@"; do [ "\$a" = "\$pkg" ] && [ -n "\$pkg" ] && wants=true; done
simulate=false noremove=false
for a in "\$@"; do
  case \$a in -s) simulate=true ;; --no-remove) noremove=true ;; esac
done
if \$wants && \$simulate && [ -z "\${FAKE_SIMULATION_HIDES:-}" ]; then
  echo "Remv \$removed [1.0]"
  echo "Inst \$pkg (1.0 Debian:12)"
  exit 0
fi
if \$wants && ! \$simulate; then
  echo "The following packages will be REMOVED:"
  echo "  \$removed*"
  if \$noremove; then
    echo "E: Packages need to be removed but remove is disabled." >&2
    exit 100
  fi
  echo "Removing \$removed"
fi
exit 0
STUB
cat >"$work/bin/sudo" <<STUB
#!/usr/bin/env bash
echo "sudo \$*" >>"$log"
exec "\$@"
STUB
chmod +x "$work/bin/"*

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME COMMAND: runs the copy; leaves its output in $out, status in $status.
run() {
  name=$1
  shift
  : >"$log"
  out=$(PATH="$work/bin:$PATH" bash "$work/scripts/setup.sh" "$@" 2>&1)
  status=$?
}
installs() { grep '^apt-get install -y' "$log" || true; }
asked() { # asked PACKAGE: the real install asks for it
  installs | tr ' ' '\n' | grep -qx -- "$1"
}

everything="build-essential cmake ninja-build clang googletest libgtest-dev libgmock-dev
  libbenchmark-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri openjdk-17-jdk-headless
  libpng-dev libclang-rt-14-dev clang-format-14 android-libutils-dev android-liblog-dev valgrind
  g++-arm-linux-gnueabi qemu-user"
export FAKE_MISSING=$(echo $everything)

# What each command asks for when nothing is installed.
check_command() { # COMMAND "WANTED..." "NOT WANTED..." SYSROOT(yes|no)
  local command=$1 wanted=$2 unwanted=$3 sysroot=$4
  run "$command" "$command"
  [ "$status" -eq 0 ] || fail "$command: status $status: $out"
  [ -n "$(installs)" ] || fail "$command: nothing installed"
  for p in $wanted; do asked "$p" || fail "$command: does not install $p"; done
  for p in $unwanted; do ! asked "$p" || fail "$command: installs $p, which it does not need"; done
  if installs | grep -qv -- '--no-remove'; then fail "$command: an install without --no-remove"; fi
  if grep -q '^apt-get install' "$log" && ! grep -q '^apt-get update' "$log"; then
    fail "$command: installs without apt-get update"
  fi
  if [ "$sysroot" = yes ]; then
    grep -q '^sysroot.sh' "$log" || fail "$command: makes no sysroot"
  else
    ! grep -q '^sysroot.sh' "$log" || fail "$command: makes the ARM sysroot, which it does not need"
  fi
}
build="cmake ninja-build clang libgtest-dev libbenchmark-dev libegl-dev libgles-dev libgl1-mesa-dri openjdk-17-jdk-headless libpng-dev"
check_command emulator "$build" "g++-arm-linux-gnueabi qemu-user valgrind libclang-rt-14-dev" no
check_command tests "$everything" "" yes
check_command bench "$build valgrind" "g++-arm-linux-gnueabi qemu-user" no
check_command package "$build g++-arm-linux-gnueabi qemu-user" "valgrind" yes

# Only what is missing is asked for; nothing missing, apt is not called.
FAKE_MISSING="valgrind qemu-user" run tests tests
[ "$(installs | wc -l)" -eq 1 ] || fail "tests, two missing: $(installs)"
installs | grep -q -- ' valgrind qemu-user$' || fail "tests, two missing: asks $(installs)"
FAKE_MISSING="" run emulator emulator
[ "$status" -eq 0 ] || fail "emulator, all installed: status $status"
! grep -q '^apt-get' "$log" || fail "emulator, all installed: calls apt-get: $(cat "$log")"

# A conflict: nothing installed, the conflicting packages named.
FAKE_CONFLICT="g++-arm-linux-gnueabi g++-multilib" run tests tests
[ "$status" -ne 0 ] || fail "conflict: status 0"
[ -z "$(installs)" ] || fail "conflict: installed anyway: $(installs)"
grep -q 'g++-arm-linux-gnueabi would remove g++-multilib' <<<"$out" ||
  fail "conflict: message does not name the packages: $out"
grep -q 'never removes a package' <<<"$out" || fail "conflict: message does not say what to do: $out"
! grep -q '^sysroot.sh' "$log" || fail "conflict: carries on after the refusal"

# The same conflict that only the real install finds: apt refuses it
# (--no-remove) and the message still names the package.
FAKE_CONFLICT="qemu-user binfmt-support" FAKE_SIMULATION_HIDES=1 run tests tests
[ "$status" -ne 0 ] || fail "refusal: status 0"
! grep -q '^Removing' <<<"$out" || fail "refusal: a package was removed: $out"
grep -q 'would remove binfmt-support' <<<"$out" || fail "refusal: message does not name the package: $out"

run none
[ "$status" -eq 2 ] || fail "no command: status $status"
grep -q 'usage: setup.sh emulator|tests|bench|package' <<<"$out" || fail "no command: $out"

# Every caller names its command.
for pair in emulator.sh:emulator test.sh:tests bench.sh:bench package.sh:package; do
  grep -q "scripts/setup.sh\" ${pair#*:}\$" "$scripts/${pair%%:*}" ||
    fail "${pair%%:*} does not run setup.sh ${pair#*:}"
done

[ "$failures" -eq 0 ] && echo "setup.sh: all checks passed"
exit $((failures > 0))
