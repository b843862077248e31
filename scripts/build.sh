#!/usr/bin/env bash
# Configures and builds the cross build (the DLL, cvnt.exe, their tests, the host program) and
# its release package, build/win/cvnt-VERSION-win64.zip (stripped binaries) and
# build/win/cvnt-VERSION-win64-symbols.zip (their debug information); with --native also the
# native sanitizer build of the portable code. Both use the presets of CMakePresets.json.
# With --programs only the plug-in, cvnt.exe and the lab's host program (what the demo runs),
# which also build where the tests' packages are not installed.
# CVNT_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CVNT_JOBS:-$(nproc)}
cd "$root"
if [ "${1:-}" = "--programs" ]; then
  # The tests' targets are configured only where their GoogleTest sources are; a build folder
  # that has them keeps them, so that a demo run does not take them from a developer's build.
  tests=()
  [ -f /usr/src/googletest/CMakeLists.txt ] || tests=(-DCVNT_BUILD_TESTS=OFF)
  cmake --preset mingw-cross --no-warn-unused-cli "${tests[@]}" >/dev/null
  cmake --build --preset mingw-cross -j "$jobs" --target cvntncf cvnt cvnthost
  exit 0
fi
# On: a demo run on a computer without GoogleTest may have left them off in the cache.
cmake --preset mingw-cross --no-warn-unused-cli -DCVNT_BUILD_TESTS=ON >/dev/null
cmake --build --preset mingw-cross -j "$jobs"
cmake --build --preset mingw-cross --target package >/dev/null
echo "package: $(ls "$root"/build/win/cvnt-*-win64.zip) (debug information: $(ls "$root"/build/win/cvnt-*-win64-symbols.zip))"
if [ "${1:-}" = "--native" ]; then
  cmake --preset native-sanitizers --no-warn-unused-cli >/dev/null
  cmake --build --preset native-sanitizers -j "$jobs"
fi
