#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native sanitizer and
# fuzz runs of the portable code, then the unit, DLL and lab tests under Wine. Needs root (the
# packages, the namespaces); run by another user it runs again with sudo.
#
# Everything after the packages runs in a network and mount namespace of its own
# (scripts/own-namespaces.sh): its own loopback and nothing else, its own /run/netns, and the
# labs' directories in a folder of this run's own, so that nothing a test sends reaches the
# machine's network and two checkouts can run their tests at the same time.
# CVNT_JOBS sets the build's parallel jobs; the tests run on every core (CVNT_TEST_JOBS=N runs
# N at a time instead); the lab tests that do not measure time run in one lab per core (eight at most).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/as-root.sh"
# Packages first, in the machine's own namespace: apt may need the network.
bash "$root/scripts/setup.sh"
if [ "${CVNT_OWN_NETNS:-}" != "$(stat -L -c %i /proc/self/ns/net)" ]; then
  exec bash "$root/scripts/own-namespaces.sh" bash "$root/scripts/test.sh" "$@"
fi

started=$SECONDS
phase() { echo "test.sh: $1 ($(( (SECONDS - started) / 60 ))m$(( (SECONDS - started) % 60 ))s)"; }
jobs=${CVNT_TEST_JOBS:-$(nproc)}
mkdir -p "$root/build"
# The labs' folders, in a folder of this run's own (a short path: the emulators' control
# sockets are in it).
labs=$(mktemp -d "${CVNT_LAB_ROOT:-/tmp}/cvnt-labs.XXXXXX")
export CVNT_LAB_ROOT=$labs
trap 'rm -rf "$labs"' EXIT
# The harnesses note here each test program they started again and each lab test run again.
export CVNT_RETRY_LOG=$root/build/retries.jsonl
: >"$CVNT_RETRY_LOG"

phase "building"
bash "$root/scripts/build.sh" --native
phase "native tests"
(cd "$root/build/native" && ctest -j "$jobs" --output-on-failure </dev/null)

phase "tests under Wine and in the lab"
prefix="$root/build/win/wineprefix"
bash "$root/scripts/wine-prefix.sh" copy "$prefix"
trap 'bash "$root/scripts/wine-prefix.sh" stop "$prefix"; rm -rf "$labs"' EXIT
bash "$root/scripts/wine-prefix.sh" start "$prefix"
status=0
WINEPREFIX="$prefix" /usr/bin/python3 "$root/scripts/ctest-rerun.py" "$root/build/win" "$jobs" "$CVNT_RETRY_LOG" \
  || status=$?
phase "done"
exit "$status"
