#!/bin/sh
# Runs a Windows executable under Wine with the project's test prefix.
# WINEPREFIX may be set by the caller (the lab gives each namespace its own prefix).
: "${WINEPREFIX:=${CVNT_WINEPREFIX:-}}"
if [ -z "$WINEPREFIX" ]; then
  # shellcheck disable=SC1091
  . "$(dirname "$0")/../scripts/cache-root.sh"
  WINEPREFIX=$(cvnt_cache_root)/wineprefix
fi
export WINEPREFIX
export WINEDEBUG=-all
exec /usr/lib/wine/wine64 "$@"
