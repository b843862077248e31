# shellcheck shell=sh
# Sourced (POSIX sh) by every script that keeps something in the project's cache, so that they
# all agree on one folder: $XDG_CACHE_HOME/cvnt, else $HOME/.cache/cvnt. A relative
# XDG_CACHE_HOME is ignored, as the XDG base directory rules ask, because it would name another
# folder from every working directory.
cvnt_cache_root() {
  case "${XDG_CACHE_HOME:-}" in
    /*) printf '%s/cvnt\n' "$XDG_CACHE_HOME" ;;
    *) printf '%s/.cache/cvnt\n' "${HOME:-/root}" ;;
  esac
}
