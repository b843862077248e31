"""The check every lab tool makes before it sends: it runs in the named lab namespace.

The default namespace leads to the real network, so a tool that finds itself anywhere else
(or in the namespace whose inode the lab recorded as the outer one) exits before it opens a
socket.
"""

import os
import sys


def require_lab_namespace(tool, netns, outer_inode):
    here = os.stat("/proc/self/ns/net").st_ino
    if here != os.stat(f"/run/netns/{netns}").st_ino or here == outer_inode:
        sys.exit(f"{tool}: refusing to send outside the lab namespace {netns}")
