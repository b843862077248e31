#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the lab need, when any is missing.
# That needs root: run by another user it runs again with sudo, or says to run it as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix
  wine64
  googletest nlohmann-json3-dev
  clang libclang-rt-14-dev libbenchmark-dev
  python3 python3-dnspython
  iproute2
)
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
