#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native sanitizer and
# fuzz runs of the portable code, then the unit, DLL and lab tests under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --native
jobs=$(nproc)

(cd "$root/build/native" && ctest -j "$jobs" --output-on-failure)

prefix="$root/build/win/wineprefix"
bash "$root/scripts/wine-prefix.sh" copy "$prefix"
trap 'bash "$root/scripts/wine-prefix.sh" stop "$prefix"' EXIT
bash "$root/scripts/wine-prefix.sh" start "$prefix"
(cd "$root/build/win" && WINEPREFIX="$prefix" ctest -j "$jobs" --output-on-failure </dev/null)
