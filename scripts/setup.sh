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
  googletest
  clang libclang-rt-14-dev libbenchmark-dev
)
case "${1:-}" in
  --programs) packages=("${programs[@]}") ;;
  "") packages=("${programs[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [--programs]" >&2; exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
CVNT_ROOT_REASON="to install ${missing[*]}"
. "$root/scripts/as-root.sh"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq </dev/null
apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
