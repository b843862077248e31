#!/usr/bin/python3
"""Answers discovery queries with bursts of many adapters; it runs only inside a lab namespace.

  burst.py --netns NS --outer INODE --state EMULATOR_STATE_JSON --config ADAPTERS_JSON
           [--spread-ms MS] [--queries N] [--wait S]

The adapters of the configuration (the emulator's format) carry "answer_only_to": [target].
Their replies are built first (dnspython, as the emulator builds them). Then every query that
the emulator logs (its state file) to one of those targets is answered, from here, with the
replies of that target's adapters, each from the adapter's own address (as a real adapter
answers; the address need not be on the namespace's interface), sent to the query's source
address and port within --spread-ms;
the bursts of queries that arrive together are interleaved. Ends after --queries queries or
--wait seconds. The emulator itself answers nothing: load it with no adapters.
Prints {"answered": n, "sent": n, "longest_burst_ms": ms} as JSON.
"""

import argparse
import json
import os
import socket
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
IP_TRANSPARENT = getattr(socket, "IP_TRANSPARENT", 19)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "emulator"))

import adapter_emulator  # noqa: E402
from netns_guard import require_lab_namespace  # noqa: E402


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--netns", required=True)
    p.add_argument("--outer", type=int, required=True)
    p.add_argument("--state", required=True)
    p.add_argument("--config", required=True)
    p.add_argument("--spread-ms", type=float, default=100.0)
    p.add_argument("--queries", type=int, default=8)
    p.add_argument("--wait", type=float, default=60.0)
    args = p.parse_args()

    require_lab_namespace("burst", args.netns, args.outer)

    with open(args.config) as f:
        entries = json.load(f)["adapters"]
    if len(entries) > 20000:
        sys.exit("burst: bounded to 20000 adapters")
    replies = {}
    for i, entry in enumerate(entries):
        adapter = adapter_emulator.Adapter(entry, i)
        wire = adapter.reply_wire(("host-config", "network-scan"))
        # The source address of the datagram: the adapter's own (IP_PKTINFO).
        own = [(socket.IPPROTO_IP, adapter_emulator.IP_PKTINFO,
                   struct.pack("=I4s4s", 0, socket.inet_aton(adapter.ip), b"\0" * 4))]
        for target in entry.get("answer_only_to", []):
            replies.setdefault(target, []).append((wire, own))

    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 8 << 20)
    # Sending from an address that is not on the interface (root only, inside the lab).
    s.setsockopt(socket.SOL_IP, IP_TRANSPARENT, 1)
    print("ready", file=sys.stderr, flush=True)
    seen = 0
    answered = sent = 0
    longest = 0.0
    end = time.monotonic() + args.wait
    while answered < args.queries and time.monotonic() < end:
        try:
            with open(args.state) as f:
                queries = json.load(f)["queries"]
        except (OSError, ValueError, KeyError):
            time.sleep(0.005)
            continue
        fresh = [q for q in queries[seen:] if q.get("dst") in replies]
        seen = len(queries)
        if not fresh:
            time.sleep(0.005)
            continue
        bursts = [(replies[q["dst"]], (q["src"][0], q["src"][1])) for q in fresh]
        count = max(len(b) for b, _ in bursts)
        start = time.monotonic()
        for i in range(count):
            for wires, source in bursts:
                if i < len(wires):
                    wire, own = wires[i]
                    while True:
                        try:
                            s.sendmsg([wire], own, 0, source)
                            sent += 1
                            break
                        except BlockingIOError:
                            time.sleep(0.0005)
            # Evenly over the spread, never ahead of it.
            due = start + (i + 1) * args.spread_ms / 1000.0 / count
            while time.monotonic() < due:
                pass
        longest = max(longest, (time.monotonic() - start) * 1000)
        answered += len(fresh)
    print(json.dumps({"answered": answered, "sent": sent, "longest_burst_ms": round(longest, 1)}))


if __name__ == "__main__":
    main()
