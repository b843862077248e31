#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the lab need, when any is missing.
# As root it runs apt-get itself; otherwise it prints the one command to run.
set -euo pipefail
packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix
  wine64
  googletest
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
command="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root:  $command" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq </dev/null
apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
