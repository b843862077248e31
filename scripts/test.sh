#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native sanitizer and
# fuzz runs of the portable code, then the unit, DLL and lab tests under Wine. Needs root (the
# lab's network namespaces); run by another user it runs again with sudo.
# CVNT_JOBS sets the build's parallel jobs; the tests run on every core (CVNT_TEST_JOBS=N runs
# N at a time instead).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/as-root.sh"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --native
jobs=${CVNT_TEST_JOBS:-$(nproc)}

(cd "$root/build/native" && ctest -j "$jobs" --output-on-failure)

prefix="$root/build/win/wineprefix"
bash "$root/scripts/wine-prefix.sh" copy "$prefix"
trap 'bash "$root/scripts/wine-prefix.sh" stop "$prefix"' EXIT
bash "$root/scripts/wine-prefix.sh" start "$prefix"
# Now and then Wine fails to start one test program at all (it exits at once, before the
# program prints anything). Tests that failed are run once more, on their own, so that such a
# start does not fail the run; a test that fails again fails it.
cd "$root/build/win"
if ! WINEPREFIX="$prefix" ctest -j "$jobs" --output-on-failure </dev/null; then
  echo "test.sh: running the failed tests once more"
  WINEPREFIX="$prefix" ctest --rerun-failed --output-on-failure </dev/null
fi
