#!/usr/bin/env bash
# Configures and builds the cross build (the DLL, its tests, the host program) and, with
# --native, the native sanitizer build of the portable code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cmake --no-warn-unused-cli -S "$root" -B "$root/build/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$root/build/win" -j "$jobs"
if [ "${1:-}" = "--native" ]; then
  cmake --no-warn-unused-cli -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$root/build/native" -j "$jobs"
fi
