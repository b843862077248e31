#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-in and runs a discovery against
# emulated adapters in a private network lab (network namespaces made and removed here),
# then lists what was found. Needs root for the namespaces.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
host="$root/build/win/tools/host/cvnthost.exe"
dll="$root/build/win/src/cvntncf.dll"
if [ -x "$root/lab/demo.sh" ]; then
  exec bash "$root/lab/demo.sh" "$host" "$dll"
fi
# Without the lab: load the DLL and list what it holds, without searching any network.
prefix="$root/build/win/demo-prefix"
bash "$root/scripts/wine-prefix.sh" copy "$prefix"
trap 'bash "$root/scripts/wine-prefix.sh" stop "$prefix"' EXIT
bash "$root/scripts/wine-prefix.sh" start "$prefix"
WINEPREFIX="$prefix" WINEDEBUG=-all /usr/lib/wine/wine64 "$host" "Z:${dll//\//\\}" init enumerate "" uninit
