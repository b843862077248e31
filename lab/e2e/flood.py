#!/usr/bin/python3
"""Floods the port that a discovery query came from; it runs only inside a lab namespace.

  flood.py --netns NS --outer INODE --state EMULATOR_STATE_JSON --to ADDR
           [--valid HEX] [--seconds S] [--count N] [--wait S] [--ports N]

Waits (at most --wait seconds) until the emulator whose state file is given has logged a
discovery query (with --ports N: queries from N source ports, the passes of a group), then
sends to ADDR at the queries' source ports in turn, for at most --seconds and at most --count
datagrams, a cycle of: a datagram too long for the receiver (9000 bytes), one of the largest
size it takes (8192 bytes of noise) and, when given, a copy of a valid reply.
Prints {"sent": n, "bytes": n, "port": p, "ports": n, "seconds": s} as JSON.
"""

import argparse
import json
import os
import socket
import sys
import time

from netns_guard import require_lab_namespace


def query_ports(state_path, wait, count):
    end = time.monotonic() + wait
    while time.monotonic() < end:
        try:
            with open(state_path) as f:
                queries = json.load(f)["queries"]
            ports = sorted({q["src"][1] for q in queries})
            if len(ports) >= count:
                return ports
        except (OSError, ValueError, KeyError):
            pass
        time.sleep(0.02)
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--netns", required=True)
    p.add_argument("--outer", type=int, required=True)
    p.add_argument("--state", required=True)
    p.add_argument("--to", required=True)
    p.add_argument("--valid")
    p.add_argument("--seconds", type=float, default=4.0)
    p.add_argument("--count", type=int, default=400000)
    p.add_argument("--wait", type=float, default=20.0)
    p.add_argument("--ports", type=int, default=1)
    args = p.parse_args()

    require_lab_namespace("flood", args.netns, args.outer)
    if args.seconds > 60 or args.count > 2000000:
        sys.exit("flood: bounded to 60 s and 2,000,000 datagrams")

    ports = query_ports(args.state, args.wait, args.ports)
    if ports is None:
        sys.exit(f"flood: queries from {args.ports} ports were not logged")
    cycle = [b"\xee" * 9000, os.urandom(8192)]
    if args.valid:
        cycle.append(bytes.fromhex(args.valid))
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
    sent = sent_bytes = 0
    start = time.monotonic()
    while sent < args.count and time.monotonic() - start < args.seconds:
        data = cycle[sent % len(cycle)]
        port = ports[(sent // len(cycle)) % len(ports)]
        try:
            s.sendto(data, (args.to, port))
            sent_bytes += len(data)
        except OSError:
            time.sleep(0.001)  # the send buffer is full: let it drain
        sent += 1
    print(json.dumps({"sent": sent, "bytes": sent_bytes, "port": ports[0], "ports": len(ports),
                      "seconds": time.monotonic() - start}))


if __name__ == "__main__":
    main()
