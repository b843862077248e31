#!/usr/bin/env bash
# The main job: installs what is missing of what its programs need (not the tests' packages),
# builds the plug-in, its console program and the lab's host program, then runs
# a discovery against emulated adapters in a private network lab (network namespaces made here
# and removed at the end) and prints the table of what was found; then moves one adapter to a
# new static address with cvnt configure and lists it there. Needs root (the lab's network
# namespaces); run by another user it runs again with sudo. CVNT_JOBS sets the build's jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/as-root.sh"
bash "$root/scripts/setup.sh" --programs
mkdir -p "$root/build"
echo "Building the plug-in and cvnt.exe (log: build/build.log) ..."
if ! bash "$root/scripts/build.sh" --programs >"$root/build/build.log" 2>&1; then
  tail -n 40 "$root/build/build.log" >&2
  exit 1
fi
exec /usr/bin/python3 "$root/lab/demo.py" --cli "$root/build/win/tools/cli/cvnt.exe" --dll "$root/build/win/src/cvntncf.dll"
