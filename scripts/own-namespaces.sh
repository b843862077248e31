#!/usr/bin/env bash
# Runs a command in a network and a mount namespace of its own: its own loopback (up) and no
# other link, so that nothing the command sends can reach the machine's network, and its own
# /run/netns and /etc/netns, so that the network namespaces it makes (the labs') and its
# loopback ports never meet those of another run on the same machine. Needs root; nested runs
# work (each gets namespaces of its own). Inside, CVNT_OWN_NETNS holds the inode of the
# namespace, by which scripts/test.sh sees that it runs inside already.
#   own-namespaces.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $(basename "$0") COMMAND [ARGS...]" >&2; exit 2; }
# Mounts made inside stay inside (private propagation) and go when the last process ends.
exec unshare --mount --net --propagation private -- bash -c '
  set -e
  mkdir -p /run/netns /etc/netns
  mount -t tmpfs -o mode=0755 cvnt-netns /run/netns
  mount -t tmpfs -o mode=0755 cvnt-netns /etc/netns
  ip link set lo up
  CVNT_OWN_NETNS=$(stat -L -c %i /proc/self/ns/net)
  export CVNT_OWN_NETNS
  exec "$@"' own-namespaces "$@"
