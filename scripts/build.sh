#!/usr/bin/env bash
# Configures and builds the cross build (the DLL, cvnt.exe, their tests, the host program) and
# its release package, build/win/cvnt-VERSION-win64.zip (stripped binaries) and
# build/win/cvnt-VERSION-win64-symbols.zip (their debug information); with --native also the
# native sanitizer build of the portable code. Both use the presets of CMakePresets.json.
# With --programs only the plug-in, cvnt.exe and the lab's host program (what the demo runs).
# CVNT_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CVNT_JOBS:-$(nproc)}
cd "$root"
cmake --preset mingw-cross --no-warn-unused-cli >/dev/null
if [ "${1:-}" = "--programs" ]; then
  cmake --build --preset mingw-cross -j "$jobs" --target cvntncf cvnt cvnthost
  exit 0
fi
cmake --build --preset mingw-cross -j "$jobs"
cmake --build --preset mingw-cross --target package >/dev/null
echo "package: $(ls "$root"/build/win/cvnt-*-win64.zip) (debug information: $(ls "$root"/build/win/cvnt-*-win64-symbols.zip))"
if [ "${1:-}" = "--native" ]; then
  cmake --preset native-sanitizers --no-warn-unused-cli >/dev/null
  cmake --build --preset native-sanitizers -j "$jobs"
fi
