#!/usr/bin/env bash
# The Debian package: CPack makes it from the built tree, lintian finds no errors in it, apt-get
# installs it (with its dependencies), and the installed /usr/bin/tessivo answers --version and
# takes an offscreen screenshot. A package that was not installed before is removed again.
# Needs root, apt-get, dpkg-shlibdeps and lintian; without one of them the test is skipped (77)
# with a line saying which.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in apt-get dpkg-shlibdeps lintian cpack; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -f "$build/CPackConfig.cmake" ] || fail "no CPack configuration in $build"

work="$(mktemp -d "${TMPDIR:-/tmp}/tessivo-package-test.XXXXXX")"
was_installed=0
dpkg-query -W -f='${Status}' tessivo 2>/dev/null | grep -q "install ok installed" && was_installed=1
cleanup() {
  if [ "$was_installed" = 0 ] && dpkg-query -W -f='${Status}' tessivo 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 tessivo >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$work"/tessivo_*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || fail "cpack made no tessivo_*.deb"
echo "package: $(basename "$deb"), $(du -h "$deb" | cut -f1)"
dpkg-deb -f "$deb" Depends | grep -q "libqt6quick6" || fail "the package's dependencies lack the Qt libraries: $(dpkg-deb -f "$deb" Depends)"

# lintian: errors fail the test; warnings are shown.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q "^E: " "$work/lintian.log"; then fail "lintian reports errors"; fi

DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install $deb"; }
[ -x /usr/bin/tessivo ] && [ -x /usr/bin/tessivo-cli ] || fail "the package installed no /usr/bin/tessivo"
/usr/bin/tessivo --version | grep -q "Tessivo" || fail "/usr/bin/tessivo --version"
(
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
  mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  cd "$work"
  /usr/bin/tessivo --screenshot "$work/shot.png" --settle-ms 1500 || fail "the packaged app's screenshot"
)
[ -s "$work/shot.png" ] || fail "the packaged app wrote no screenshot"
echo "package test passed"
