#!/usr/bin/env bash
# Wine prefixes for the tests.
#   wine-prefix.sh base              prints the path of the prepared base prefix, making it once
#   wine-prefix.sh copy DIR          makes DIR a fresh copy of the base prefix
#   wine-prefix.sh start DIR         starts DIR's wineserver (persistent) and its system processes
#   wine-prefix.sh stop DIR          stops DIR's wineserver, which saves its registry
# The server is started with its standard streams on /dev/null, so that nothing reading a test's
# output waits for it. Only the server of the given prefix is ever stopped.
set -euo pipefail
export WINEDEBUG=-all
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
# shellcheck disable=SC1091
. "$(dirname "$0")/cache-root.sh"
BASE=${CVNT_WINE_BASE:-$(cvnt_cache_root)/wineprefix-base}

make_base() {
  [ -f "$BASE/system.reg" ] && return 0
  mkdir -p "$(dirname "$BASE")"
  # Two checkouts that start at once on a fresh machine make it once.
  exec 8>"$BASE.lock"
  flock 8
  if [ ! -f "$BASE/system.reg" ]; then
    local tmp="$BASE.tmp.$$"
    rm -rf "$tmp"
    WINEPREFIX="$tmp" "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    WINEPREFIX="$tmp" "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
    WINEPREFIX="$tmp" "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    [ -f "$tmp/system.reg" ] || { echo "wine-prefix: wineboot did not create a prefix" >&2; exit 1; }
    rm -rf "$BASE"
    mv "$tmp" "$BASE"
  fi
  flock -u 8
  exec 8>&-
}

case "${1:-}" in
  base)
    make_base
    echo "$BASE"
    ;;
  copy)
    make_base
    rm -rf "$2"
    mkdir -p "$(dirname "$2")"
    cp -a "$BASE" "$2"
    ;;
  start)
    WINEPREFIX="$2" setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
      WINEPREFIX="$2" "$WINE" wineboot </dev/null >/dev/null 2>&1 && break
      sleep 0.1
    done
    ;;
  stop)
    WINEPREFIX="$2" "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 base | copy DIR | start DIR | stop DIR" >&2
    exit 2
    ;;
esac
