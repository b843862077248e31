#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the lab need, when any is missing.
# With --programs only those that the demo's three programs need (the plug-in, cvnt.exe and
# the lab's host program: their cross build, Wine and the lab), none of the tests' own.
# That needs root: run by another user it runs again with sudo, or says to run it as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
programs=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix
  wine64
  python3 python3-dnspython
  iproute2
)
tests=(
  googletest nlohmann-json3-dev
  clang libclang-rt-14-dev libbenchmark-dev
)
# Installed without the packages they recommend: the tests read workbooks with openpyxl, which
# would otherwise bring about twenty more (image and HTML libraries, pytest).
tests_lean=(
  python3-openpyxl
)
case "${1:-}" in
  --programs) packages=("${programs[@]}"); lean_packages=() ;;
  "") packages=("${programs[@]}" "${tests[@]}"); lean_packages=("${tests_lean[@]}") ;;
  *) echo "usage: $0 [--programs]" >&2; exit 2 ;;
esac
absent() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)
  [[ $status != "install ok installed" ]]
}
missing=()
for package in "${packages[@]}"; do
  if absent "$package"; then missing+=("$package"); fi
done
lean_missing=()
for package in "${lean_packages[@]}"; do
  if absent "$package"; then lean_missing+=("$package"); fi
done
[ ${#missing[@]} -eq 0 ] && [ ${#lean_missing[@]} -eq 0 ] && exit 0
CVNT_ROOT_REASON="to install ${missing[*]} ${lean_missing[*]}"
. "$root/scripts/as-root.sh"
echo "Installing: ${missing[*]} ${lean_missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq </dev/null
if [ ${#missing[@]} -ne 0 ]; then
  apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
fi
if [ ${#lean_missing[@]} -ne 0 ]; then
  apt-get install -y -qq --no-install-recommends "${lean_missing[@]}" </dev/null >/dev/null
fi
