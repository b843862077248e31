#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-in and its console program, then runs
# a discovery against emulated adapters in a private network lab (network namespaces made here
# and removed at the end) and prints the table of what was found. Needs root for the lab.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
exec /usr/bin/python3 "$root/lab/demo.py" --cli "$root/build/win/tools/cli/cvnt.exe" --dll "$root/build/win/src/cvntncf.dll"
