#!/usr/bin/python3
"""A small network client for lab checks; it runs only inside a lab namespace.

  probe.py --netns NS --outer INODE query DST [--port 5353] [--wait S] [--raw HEX]
      sends the discovery query (or the given bytes) and prints every reply as JSON
  probe.py ... ncf DST --mac MAC --ip ADDR --payload TEXT [--wait S]
      sends one configuration packet and prints the replies
  probe.py ... ping ADDR [--wait S]       one ICMP echo; prints {"reply": bool, "ms": ...}
  probe.py ... sendto DST [--port P]      one UDP datagram; prints the errno of the send (0 = sent)

The packets are built here byte by byte, without the plug-in's code and without dnspython.
"""

import argparse
import json
import os
import select
import socket
import struct
import time

from netns_guard import require_lab_namespace

# The discovery query as the plug-in sends it: the header (RFC 1035, 4.1.1) with QDCOUNT 2,
# then the two questions (4.1.2) "_host-config._udp.local" and "_network-scan._tcp.local",
# QTYPE 33 (SRV), QCLASS 1 (IN).
QUERY = (bytes.fromhex("000000000002000000000000")
         + b"\x0c_host-config\x04_udp\x05local\x00" + b"\x00\x21\x00\x01"
         + b"\x0d_network-scan\x04_tcp\x05local\x00" + b"\x00\x21\x00\x01")
assert len(QUERY) == 71


def bit_reverse(byte):
    return int(f"{byte:08b}"[::-1], 2)


def ncf_packet(mac, address, payload):
    wire = bytes(bit_reverse(int(mac[i:i + 2], 16)) for i in range(0, 12, 2))
    body = payload.encode("ascii")
    return (b"NCF1" + b"\x00\x01" + wire + b"\x00" * 10 + socket.inet_aton(address)
            + b"\x00\x01\x00\x00" + struct.pack(">I", len(body)) + body)


def collect(sock, wait):
    """Every datagram that arrives within `wait` seconds."""
    out, start = [], time.monotonic()
    while True:
        left = wait - (time.monotonic() - start)
        if left <= 0:
            return out
        r, _, _ = select.select([sock], [], [], left)
        if r:
            data, src = sock.recvfrom(65535)
            out.append({"src": list(src), "t": time.monotonic() - start, "data": data.hex()})


def udp_socket():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    # Large enough for a burst of a thousand replies (FORCE: beyond rmem_max, as root).
    s.setsockopt(socket.SOL_SOCKET, getattr(socket, "SO_RCVBUFFORCE", 33), 8 << 20)
    s.bind(("0.0.0.0", 0))
    return s


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack(f"!{len(data) // 2}H", data))
    total = (total >> 16) + (total & 0xFFFF)
    total += total >> 16
    return ~total & 0xFFFF


def ping(address, wait):
    s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    ident = os.getpid() & 0xFFFF
    header = struct.pack("!BBHHH", 8, 0, 0, ident, 1)
    payload = b"cvnt-lab-ping"
    packet = struct.pack("!BBHHH", 8, 0, checksum(header + payload), ident, 1) + payload
    start = time.monotonic()
    s.sendto(packet, (address, 0))
    while True:
        left = wait - (time.monotonic() - start)
        if left <= 0:
            return {"reply": False, "ms": None}
        r, _, _ = select.select([s], [], [], left)
        if not r:
            continue
        data, src = s.recvfrom(2048)
        ihl = (data[0] & 0x0F) * 4
        kind, _code, _sum, rid, _seq = struct.unpack("!BBHHH", data[ihl:ihl + 8])
        if kind == 0 and rid == ident and src[0] == address:
            return {"reply": True, "ms": (time.monotonic() - start) * 1000}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--netns", required=True)
    p.add_argument("--outer", type=int, required=True)
    sub = p.add_subparsers(dest="op", required=True)
    q = sub.add_parser("query")
    q.add_argument("dst")
    q.add_argument("--port", type=int, default=5353)
    q.add_argument("--wait", type=float, default=0.5)
    q.add_argument("--raw")
    n = sub.add_parser("ncf")
    n.add_argument("dst")
    n.add_argument("--port", type=int, default=9580)
    n.add_argument("--mac", required=True)
    n.add_argument("--ip", required=True)
    n.add_argument("--payload", required=True)
    n.add_argument("--raw")
    n.add_argument("--wait", type=float, default=1.0)
    g = sub.add_parser("ping")
    g.add_argument("dst")
    g.add_argument("--wait", type=float, default=1.0)
    t = sub.add_parser("sendto")
    t.add_argument("dst")
    t.add_argument("--port", type=int, default=5353)
    args = p.parse_args()

    require_lab_namespace("probe", args.netns, args.outer)

    if args.op == "query":
        s = udp_socket()
        s.sendto(bytes.fromhex(args.raw) if args.raw is not None else QUERY, (args.dst, args.port))
        print(json.dumps({"replies": collect(s, args.wait)}))
    elif args.op == "ncf":
        s = udp_socket()
        packet = bytes.fromhex(args.raw) if args.raw else ncf_packet(args.mac, args.ip, args.payload.replace("\\n", "\n"))
        s.sendto(packet, (args.dst, args.port))
        print(json.dumps({"sent": packet.hex(), "replies": collect(s, args.wait)}))
    elif args.op == "ping":
        print(json.dumps(ping(args.dst, args.wait)))
    elif args.op == "sendto":
        s = udp_socket()
        try:
            s.sendto(b"x", (args.dst, args.port))
            err = 0
        except OSError as e:
            err = e.errno
        print(json.dumps({"errno": err}))


if __name__ == "__main__":
    main()
