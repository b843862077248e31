#!/bin/sh
# Runs a Windows executable under Wine with the project's test prefix.
# WINEPREFIX may be set by the caller (the lab gives each namespace its own prefix).
: "${WINEPREFIX:=${CVNT_WINEPREFIX:-$HOME/.cache/cvnt/wineprefix}}"
export WINEPREFIX
export WINEDEBUG=-all
exec /usr/lib/wine/wine64 "$@"
