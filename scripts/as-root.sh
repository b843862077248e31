# Sourced at the top of a script that needs root (it installs packages or builds network
# namespaces): run by another user, the script runs again under sudo with the same arguments;
# without sudo it stops with one line. The settings of the project's scripts go along.
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    echo "$(basename "$0"): needs root; running it again with sudo" >&2
    exec sudo --preserve-env=CVNT_JOBS,CVNT_TEST_JOBS,CVNT_LAB_WINE_TEMPLATE,CVNT_WINE_BASE,CVNT_LAB_ROOT bash "$(readlink -f "$0")" "$@"
  fi
  echo "$(basename "$0"): needs root ${CVNT_ROOT_REASON:-for the lab (network namespaces) and for packages}; there is no sudo: run it as root" >&2
  exit 1
fi
