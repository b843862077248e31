#!/usr/bin/python3
"""Emulates the print-server adapters of one subnet, inside one lab network namespace.

One process serves any number of adapters. Each adapter has a MAC address, an IPv4 address,
netmask and gateway, ports with their own properties, further properties, and fault modes.

Discovery (UDP 5353): a DNS-format query asking for "_host-config._udp.local" and/or
"_network-scan._tcp.local" is answered by unicast to the sender's address and port with a DNS
response written by dnspython (name compression on): an SRV and a TXT record owned by
"<instance>._host-config._udp.local" and a TXT record owned by "<instance>._network-scan._tcp.local",
plus an A record. The "_host-config" TXT strings read "KEY VALUE" or "KEY PORT VALUE"; the MACUAA
string carries the MAC in wire form (each byte bit-reversed). The "_network-scan" strings read
"KEY=VALUE". A query sent to one adapter's own address is answered by that adapter only; any
other destination that reaches the namespace (a broadcast) by every adapter.

Configuration (UDP 9580): a packet of the NCF1 layout (MAC in wire form at offset 6, payload
length at 30, payload from 34) is matched by MAC and answered with the same layout carrying the
adapter's chosen status at offset 26. With status 0 the payload is applied: "IPDHCPENABLE 1"
moves the adapter to an address of the emulator's choosing, "IPADDRESS/IPGATEWAY/IPNETMASK"
lines set a static address; the address on the namespace interface moves with it. Lines with
an empty value leave that setting as it was; a static payload without a valid IPADDRESS is
refused with status 2 and changes nothing.

Control: a Unix stream socket (one JSON request line, one JSON answer line) with the commands
"load" (config or path), "state", "clear" (logs and counters) and "stop". The state is also
written atomically to a JSON file after changes.

Configuration file (JSON):
  {"adapters": [ADAPTER, ...], "burst_spread_ms": 0, "dhcp_pool": ["a.b.c.d", ...], "seed": 1}
  ADAPTER: {"mac": "000400a112c3", "name": "inst", "ip": ..., "mask": ..., "gateway": ...,
            "assign": true,                   # put the address on the interface
            "ports": {"1": [["PORTNAME", "LPT1"], ...], ...},
            "props": [["KEY", "VALUE"], ...],  # further "_host-config" lines
            "host_extra": ["raw string", ...], # further raw "_host-config" strings
            "scan": [["KEY", "VALUE"], ...],   # "_network-scan" strings KEY=VALUE
            "scan_extra": ["raw", ...],
            "services": ["host-config", "network-scan"],
            "faults": {"delay_ms", "jitter_ms", "silent", "duplicates", "duplicate_gap_ms",
                       "malformed": KIND or [KIND, ...], "malformed_then_valid", "valid_after_ms",
                       "oversize_bytes", "silent_after_change", "config_status",
                       "config_silent", "config_delay_ms", "config_reply_mac",
                       "ptr_first", "echo_question", "hears_every", "hears_phase", "flood", "flood_bytes",
                       "flood_ms"}}
  flood N: a host that floods instead of answering. At each discovery query it hears it sends
  N datagrams at once, from its address to the query's source, and no reply of its own. With
  flood_bytes 0 (the default) each is a well-formed reply of one port, its own reply with a
  MACUAA of its own (the adapter's first six hex digits, then the datagram's number in six);
  with flood_bytes S each is S bytes that hold no TXT answer: below 12 bytes the first S bytes
  of a response header, from 29 bytes a response header and one A record whose owner label
  (and beyond 91 bytes zero bytes after it) pads it to S bytes, in between a response header
  and zero bytes. flood_ms M spreads the flood evenly over M ms (in steps of 10 ms) instead.
  hears_every N, hears_phase P: a lossy link. The adapter takes notice only of the discovery
  queries n (counted from 0, every query that reaches it) with n mod N == P; the others are
  lost on the way, as on a link that drops two of three datagrams.
  ptr_first: the reply starts with a PTR record "_host-config._udp.local" -> the instance name,
  as DNS-SD responders answer, so that the TXT owners are pointers to a name that itself ends
  in a pointer.
  echo_question: the reply repeats the query's question section before its answers and carries
  the query's id, as RFC 6762, 6.7 asks of a responder answering a query from a port other than
  5353; the answers' owner names then point into the repeated questions.
  Malformed kinds: truncated, bad_pointer, self_pointer, pointer_loop, label_past_end,
  rdlength_past_end, txt_length_past_end, oversized, empty, garbage.
"""

import argparse
import heapq
import ipaddress
import json
import os
import random
import selectors
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

import dns.flags
import dns.message
import dns.name
import dns.rdataclass
import dns.rdatatype
import dns.rrset
from dns.rdtypes.ANY.PTR import PTR
from dns.rdtypes.ANY.TXT import TXT
from dns.rdtypes.IN.A import A
from dns.rdtypes.IN.SRV import SRV

IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)
DISCOVERY_PORT = 5353
CONFIG_PORT = 9580
SERVICE_NAMES = {
    "host-config": dns.name.from_text("_host-config._udp.local."),
    "network-scan": dns.name.from_text("_network-scan._tcp.local."),
}
MALFORMED_KINDS = ("truncated", "bad_pointer", "self_pointer", "pointer_loop", "label_past_end",
                   "rdlength_past_end", "txt_length_past_end", "oversized", "empty", "garbage")
FAULT_DEFAULTS = {
    "delay_ms": 0, "jitter_ms": 0, "silent": False, "duplicates": 0, "duplicate_gap_ms": 5,
    "malformed": None, "malformed_then_valid": False, "valid_after_ms": 20,
    "oversize_bytes": 9000, "silent_after_change": False, "config_status": 0,
    "config_silent": False, "config_delay_ms": 0, "config_reply_mac": None,
    "ptr_first": False, "echo_question": False, "hears_every": 1, "hears_phase": 0, "flood": 0, "flood_bytes": 0,
    "flood_ms": 0,
}
LOG_LIMIT = 20000
FLOOD_LIMIT = 50000  # datagrams a flooding host sends at one query


def bit_reverse(byte):
    return int(f"{byte:08b}"[::-1], 2)


def mac_bytes(mac):
    return bytes(int(mac[i:i + 2], 16) for i in range(0, 12, 2))


def wire_mac(mac):
    """The six bytes that travel for a MACUAA text: every byte with its bit order reversed."""
    return bytes(bit_reverse(b) for b in mac_bytes(mac))


def is_dotted_quad(text):
    try:
        ipaddress.IPv4Address(text)
        return True
    except ValueError:
        return False


def prefix_of(mask):
    return ipaddress.IPv4Network(f"0.0.0.0/{mask}").prefixlen


def netns_inode(path):
    return os.stat(path).st_ino


class ConfigError(Exception):
    pass


class Adapter:
    def __init__(self, entry, index):
        try:
            self.mac = str(entry["mac"]).lower()
            mac_bytes(self.mac)
            if len(self.mac) != 12:
                raise ValueError
        except (KeyError, ValueError) as e:
            raise ConfigError(f"adapter {index}: bad or missing mac") from e
        self.name = entry.get("name", f"adapter-{self.mac}")
        self.ip = entry.get("ip", "")
        self.mask = entry.get("mask", "255.255.255.0")
        self.gateway = entry.get("gateway", "")
        if not is_dotted_quad(self.ip) or not is_dotted_quad(self.mask):
            raise ConfigError(f"adapter {self.mac}: ip and mask must be dotted quads")
        self.assign = bool(entry.get("assign", True))
        self.ports = {str(k): [list(map(str, kv)) for kv in v] for k, v in entry.get("ports", {}).items()}
        self.props = [list(map(str, kv)) for kv in entry.get("props", [])]
        self.host_extra = [str(s) for s in entry.get("host_extra", [])]
        self.scan = [list(map(str, kv)) for kv in entry.get("scan", [])]
        self.scan_extra = [str(s) for s in entry.get("scan_extra", [])]
        self.services = list(entry.get("services", ["host-config", "network-scan"]))
        for s in self.services:
            if s not in SERVICE_NAMES:
                raise ConfigError(f"adapter {self.mac}: unknown service {s}")
        unknown = set(entry.get("faults", {})) - set(FAULT_DEFAULTS)
        if unknown:
            raise ConfigError(f"adapter {self.mac}: unknown faults {sorted(unknown)}")
        self.faults = dict(FAULT_DEFAULTS, **entry.get("faults", {}))
        if self.faults["config_reply_mac"] is not None:
            try:
                wire_mac(str(self.faults["config_reply_mac"]))
            except ValueError as e:
                raise ConfigError(f"adapter {self.mac}: bad config_reply_mac") from e
        kinds = self.faults["malformed"]
        if isinstance(kinds, str):
            kinds = [kinds]
        for k in kinds or []:
            if k not in MALFORMED_KINDS:
                raise ConfigError(f"adapter {self.mac}: unknown malformed kind {k}")
        self.malformed = list(kinds or [])
        if not 0 <= int(self.faults["flood"]) <= FLOOD_LIMIT or not 0 <= int(self.faults["flood_bytes"]) <= 8192 \
                or not 0 <= float(self.faults["flood_ms"]) <= 60000:
            raise ConfigError(f"adapter {self.mac}: flood of 0 to {FLOOD_LIMIT} datagrams of 0 to 8192 bytes"
                              " within 60 s")
        self.flood_sent = 0           # datagrams sent by the flood
        self.flood_seconds = 0.0      # the time its sends took
        self.dhcp = False
        self.changed = False          # a configuration change has been applied
        self.discovery_replies = 0    # valid replies sent
        self.queries_reached = 0      # discovery queries that reached it (lost ones too)
        self.malformed_sent = 0
        self.config_packets = 0
        self.changes = []
        self._wire_cache = {}

    # --- what the adapter says about itself ---

    def host_strings(self):
        out = [f"MACUAA {wire_mac(self.mac).hex()}", f"IPADDRESS {self.ip}",
               f"IPNETMASK {self.mask}", f"IPGATEWAY {self.gateway}"]
        out += [f"{k} {v}" for k, v in self.props]
        for port, lines in self.ports.items():
            out += [f"{k} {port} {v}" for k, v in lines]
        out += self.host_extra
        return out

    def scan_strings(self):
        return [f"{k}={v}" for k, v in self.scan] + self.scan_extra

    def owner(self, service):
        return dns.name.Name((self.name.encode(),) + SERVICE_NAMES[service].labels)

    def reply_wire(self, services, query=None):
        """The DNS response for the asked services (a tuple), built with dnspython. With the
        echo_question fault it repeats the question section of `query` (a parsed message) and
        carries its id."""
        echo = ()
        qid = 0
        if self.faults["echo_question"] and query is not None:
            echo = tuple((rrset.name, rrset.rdtype, rrset.rdclass) for rrset in query.question)
            qid = query.id
        key = (tuple(services), echo, qid)
        if key not in self._wire_cache:
            self._wire_cache[key] = self._build_reply(key[0], echo=echo, qid=qid)
        return self._wire_cache[key]

    def _build_reply(self, services, host_strings=None, echo=(), qid=0):
        msg = dns.message.Message(id=qid)
        msg.flags = dns.flags.QR | dns.flags.AA
        for name, rdtype, rdclass in echo:
            msg.find_rrset(msg.question, name, rdclass, rdtype, create=True)
        target = dns.name.Name((self.name.encode(), b"local", b""))
        IN = dns.rdataclass.IN
        if "host-config" in services and self.faults["ptr_first"]:
            ptr = dns.rrset.RRset(SERVICE_NAMES["host-config"], IN, dns.rdatatype.PTR)
            ptr.update_ttl(120)
            ptr.add(PTR(IN, dns.rdatatype.PTR, self.owner("host-config")))
            msg.answer.append(ptr)
        if "host-config" in services:
            owner = self.owner("host-config")
            srv = dns.rrset.RRset(owner, IN, dns.rdatatype.SRV)
            srv.update_ttl(120)
            srv.add(SRV(IN, dns.rdatatype.SRV, 0, 0, CONFIG_PORT, target))
            msg.answer.append(srv)
            txt = dns.rrset.RRset(owner, IN, dns.rdatatype.TXT)
            txt.update_ttl(120)
            strings = host_strings if host_strings is not None else self.host_strings()
            txt.add(TXT(IN, dns.rdatatype.TXT, [s.encode() for s in strings]))
            msg.answer.append(txt)
        if "network-scan" in services:
            txt = dns.rrset.RRset(self.owner("network-scan"), IN, dns.rdatatype.TXT)
            txt.update_ttl(120)
            txt.add(TXT(IN, dns.rdatatype.TXT, [s.encode() for s in self.scan_strings()]))
            msg.answer.append(txt)
        a = dns.rrset.RRset(target, IN, dns.rdatatype.A)
        a.update_ttl(120)
        a.add(A(IN, dns.rdatatype.A, self.ip))
        msg.additional.append(a)
        return msg.to_wire()

    def invalidate(self):
        self._wire_cache.clear()

    # --- a flooding host ---

    def flood_wires(self, services):
        """The datagrams of one flood (see "flood" in the module's description)."""
        key = ("flood", tuple(services))
        if key in self._wire_cache:
            return self._wire_cache[key]
        count, size = int(self.faults["flood"]), int(self.faults["flood_bytes"])
        if size == 0:
            template = self.reply_wire(services)
            own = f"MACUAA {wire_mac(self.mac).hex()}".encode()
            at = template.find(own)
            if at < 0:
                raise ValueError(f"adapter {self.mac}: no MACUAA string in its reply to copy")
            start, end = at + len("MACUAA "), at + len(own)
            wires = [template[:start] + wire_mac(f"{self.mac[:6]}{i:06x}").hex().encode() + template[end:]
                     for i in range(count)]
        else:
            header = struct.pack(">6H", 0, 0x8400, 0, 1, 0, 0)
            if size < 12:
                datagram = header[:size]
            elif size < 29:
                datagram = header + b"\0" * (size - 12)
            else:
                label = b"x" * min(63, size - 28)  # RFC 1035, 2.3.4: a label holds 63 bytes
                datagram = (header + bytes([len(label)]) + label + b"\0"
                            + struct.pack(">HHIH", 1, 1, 120, 4) + socket.inet_aton(self.ip))
                datagram += b"\0" * (size - len(datagram))
            wires = [datagram] * count
        self._wire_cache[key] = wires
        return wires

    # --- broken replies ---

    def malformed_wire(self, kind):
        header = struct.pack(">6H", 0, 0x8400, 0, 1, 0, 0)
        strings = b"".join(bytes([len(s)]) + s for s in (x.encode() for x in self.host_strings()))
        full_owner = self.owner("host-config").to_wire()
        txt_fixed = struct.pack(">HHI", 16, 1, 120)
        if kind == "empty":
            return b""
        if kind == "garbage":
            rnd = random.Random(self.mac)
            return bytes(rnd.randrange(256) for _ in range(200))
        if kind == "truncated":
            good = self.reply_wire(("host-config", "network-scan"))
            return good[:max(13, len(good) // 2)]
        if kind == "oversized":
            size = int(self.faults["oversize_bytes"])
            filler, n = [], 0
            base = len(self._build_reply(("host-config",)))
            while base + n < size:
                s = f"PAD{len(filler):04d} " + "x" * 240
                filler.append(s)
                n += len(s) + 1
            return self._build_reply(("host-config",), self.host_strings() + filler)
        if kind == "bad_pointer":       # owner name points far past the end
            return header + b"\xc3\xff" + txt_fixed + struct.pack(">H", len(strings)) + strings
        if kind == "self_pointer":      # owner name is a pointer to itself (offset 12)
            return header + b"\xc0\x0c" + txt_fixed + struct.pack(">H", len(strings)) + strings
        if kind == "pointer_loop":      # two pointers that point at each other
            return (header + b"\xc0\x0e\xc0\x0c" + txt_fixed + struct.pack(">H", len(strings))
                    + strings)
        if kind == "label_past_end":    # a label longer than what is left
            return header + b"\x3f_host-config"
        if kind == "rdlength_past_end":
            return header + full_owner + txt_fixed + struct.pack(">H", 0xFFF0) + strings[:40]
        if kind == "txt_length_past_end":
            body = strings[:30] + b"\xf0MACUAA"
            return header + full_owner + txt_fixed + struct.pack(">H", len(body)) + body
        raise ValueError(kind)

    def state(self):
        return {
            "mac": self.mac, "mac_wire": wire_mac(self.mac).hex(), "name": self.name,
            "ip": self.ip, "mask": self.mask, "gateway": self.gateway, "dhcp": self.dhcp,
            "assign": self.assign, "changed": self.changed,
            "silent_now": self.silent_now(), "services": self.services,
            "txt_host": self.host_strings(), "txt_scan": self.scan_strings(),
            "discovery_replies": self.discovery_replies, "malformed_sent": self.malformed_sent,
            "config_packets": self.config_packets, "changes": self.changes,
            "flood_sent": self.flood_sent, "flood_seconds": round(self.flood_seconds, 4),
            "faults": self.faults,
        }

    def silent_now(self):
        return bool(self.faults["silent"] or (self.faults["silent_after_change"] and self.changed))

    def hears(self):
        """Counts one discovery query that reached the adapter; whether the link let it through."""
        n = self.queries_reached
        self.queries_reached += 1
        every = max(1, int(self.faults["hears_every"]))
        return n % every == int(self.faults["hears_phase"]) % every


class Emulator:
    def __init__(self, args):
        self.name = args.name
        self.interface = args.interface
        base = ipaddress.IPv4Interface(args.base)
        self.base_ip = str(base.ip)
        self.base_net = base.network
        self.control_path = args.control
        self.state_path = args.state
        self.ip_cmd = shutil.which("ip", path="/usr/sbin:/sbin:/usr/bin:/bin") or "ip"
        self.adapters = []
        self.by_wire = {}
        self.by_ip = {}
        self.added = set()            # "a.b.c.d/len" put on the interface by this process
        self.queries = []
        self.config_log = []
        self.errors = []
        self.generation = 0
        self.burst_spread_ms = 0
        self.dhcp_pool = []
        self.rnd = random.Random(1)
        self.timers = []              # heap of (time, seq, callable)
        self.seq = 0
        self.dirty = True
        self.last_write = 0.0
        self.running = True
        self.sel = selectors.DefaultSelector()

        self.disc = self._udp(DISCOVERY_PORT)
        self.conf = self._udp(CONFIG_PORT)
        self.sel.register(self.disc, selectors.EVENT_READ, self._on_discovery)
        self.sel.register(self.conf, selectors.EVENT_READ, self._on_config)
        if os.path.exists(self.control_path):
            os.unlink(self.control_path)
        self.ctl = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.ctl.bind(self.control_path + ".tmp")
        os.chmod(self.control_path + ".tmp", 0o600)
        self.ctl.listen(16)
        self.sel.register(self.ctl, selectors.EVENT_READ, self._on_control)
        if args.config:
            self.load(json.load(open(args.config)))
        self.write_state(force=True)
        # The socket appears under its real name only when the emulator is ready.
        os.rename(self.control_path + ".tmp", self.control_path)

    @staticmethod
    def _udp(port):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
        # Room for a group of a thousand queries that arrive at once: as root the FORCE form
        # passes the namespace's rmem_max, which would cap the plain one at about 200 KiB.
        try:
            s.setsockopt(socket.SOL_SOCKET, getattr(socket, "SO_RCVBUFFORCE", 33), 4 << 20)
        except OSError:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
        s.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
        s.bind(("0.0.0.0", port))
        return s

    # --- addresses on the interface ---

    def _ip_batch(self, lines):
        if not lines:
            return
        r = subprocess.run([self.ip_cmd, "-force", "-batch", "-"], input="\n".join(lines) + "\n",
                           capture_output=True, text=True)
        if r.returncode != 0:
            self.errors.append(f"ip: {r.stderr.strip()}")

    def sync_addresses(self):
        want = {f"{a.ip}/{prefix_of(a.mask)}" for a in self.adapters if a.assign}
        want.discard(f"{self.base_ip}/{self.base_net.prefixlen}")
        lines = [f"address del {x} dev {self.interface}" for x in sorted(self.added - want)]
        lines += [f"address add {x} dev {self.interface}" for x in sorted(want - self.added)]
        self._ip_batch(lines)
        self.added = want

    def move_address(self, adapter, old_ip, old_mask):
        if not adapter.assign:
            return
        old = f"{old_ip}/{prefix_of(old_mask)}"
        new = f"{adapter.ip}/{prefix_of(adapter.mask)}"
        if old == new:
            return
        still_used = any(a is not adapter and a.assign and a.ip == old_ip for a in self.adapters)
        lines = []
        if old in self.added and not still_used:
            lines.append(f"address del {old} dev {self.interface}")
            self.added.discard(old)
        if new not in self.added:
            lines.append(f"address add {new} dev {self.interface}")
            self.added.add(new)
        self._ip_batch(lines)

    def owns(self, ip):
        return any(x.split("/")[0] == ip for x in self.added) or ip == self.base_ip

    # --- configuration ---

    def load(self, config):
        adapters = [Adapter(entry, i) for i, entry in enumerate(config.get("adapters", []))]
        wires = [wire_mac(a.mac) for a in adapters]
        if len(set(wires)) != len(wires):
            raise ConfigError("two adapters share a MAC address")
        for a in adapters:
            if int(a.faults["flood"]) > 0:
                a.flood_wires(tuple(a.services))  # made now: a flood leaves at once when asked
        self.adapters = adapters
        self.by_wire = dict(zip(wires, adapters))
        self.reindex()
        self.burst_spread_ms = float(config.get("burst_spread_ms", 0))
        self.dhcp_pool = list(config.get("dhcp_pool", []))
        self.rnd = random.Random(config.get("seed", 1))
        self.timers = []              # replies pending for the old adapters are dropped
        self.sync_addresses()
        self.generation += 1
        self.dirty = True

    def reindex(self):
        self.by_ip = {}
        for a in self.adapters:
            self.by_ip.setdefault(a.ip, a)

    def clear(self):
        self.queries, self.config_log, self.errors = [], [], []
        for a in self.adapters:
            a.discovery_replies = a.malformed_sent = a.config_packets = a.flood_sent = 0
            a.flood_seconds = 0.0
        self.dirty = True

    def state(self):
        return {
            "name": self.name, "pid": os.getpid(), "interface": self.interface,
            "base": self.base_ip, "subnet": str(self.base_net), "generation": self.generation,
            "addresses": sorted(self.added), "adapters": [a.state() for a in self.adapters],
            "queries": self.queries, "config_log": self.config_log, "errors": self.errors,
        }

    def write_state(self, force=False):
        now = time.monotonic()
        if not force and (not self.dirty or now - self.last_write < 0.1):
            return
        tmp = f"{self.state_path}.tmp"
        with open(tmp, "w") as f:
            json.dump(self.state(), f)
        os.replace(tmp, self.state_path)
        self.dirty = False
        self.last_write = now

    # --- timers and sending ---

    def at(self, when, fn):
        self.seq += 1
        heapq.heappush(self.timers, (when, self.seq, fn))

    def send(self, sock, data, dest, src_ip):
        anc = []
        if src_ip and self.owns(src_ip):
            anc = [(socket.IPPROTO_IP, IP_PKTINFO,
                    struct.pack("=I4s4s", 0, socket.inet_aton(src_ip), b"\0" * 4))]
        try:
            sock.sendmsg([data], anc, 0, dest)
            return True
        except OSError as e:
            self.errors.append(f"send to {dest}: {e}")
            return False

    @staticmethod
    def _recv(sock):
        data, anc, _flags, src = sock.recvmsg(65535, socket.CMSG_SPACE(12))
        dst = None
        for level, kind, payload in anc:
            if level == socket.IPPROTO_IP and kind == IP_PKTINFO and len(payload) >= 12:
                dst = socket.inet_ntoa(payload[8:12])
        return data, src, dst

    # --- discovery ---

    def _on_discovery(self, sock):
        data, src, dst = self._recv(sock)
        now = time.monotonic()
        entry = {"t": now, "wall": time.time(), "src": list(src), "dst": dst, "len": len(data),
                 "services": [], "answered_by": []}
        services = []
        q = None
        try:
            q = dns.message.from_wire(data)
            for rrset in q.question:
                for key, name in SERVICE_NAMES.items():
                    if rrset.name == name and key not in services:
                        services.append(key)
        except Exception as e:  # anything that is not a DNS query is logged and ignored
            entry["error"] = f"{type(e).__name__}: {e}"
        entry["services"] = services
        if services:
            if dst in self.by_ip:
                responders = [self.by_ip[dst]]
            elif dst == self.base_ip:
                responders = []
            else:
                responders = list(self.adapters)
            # An adapter answers for the asked services it offers, if any.
            responders = [(a, tuple(s for s in services if s in a.services)) for a in responders
                          if not a.silent_now() and a.hears()]
            responders = [(a, offered) for a, offered in responders if offered]
            # A flooding host sends its flood at once, before any adapter's reply is due.
            for a, offered in responders:
                if int(a.faults["flood"]) > 0:
                    self._send_flood(a, src, offered)
                    entry["answered_by"].append(a.mac)
            responders = [(a, offered) for a, offered in responders if int(a.faults["flood"]) == 0]
            n = len(responders)
            for i, (a, offered) in enumerate(responders):
                delay = a.faults["delay_ms"] + self.rnd.uniform(0, a.faults["jitter_ms"])
                if self.burst_spread_ms and n > 1:
                    delay += self.burst_spread_ms * i / (n - 1)
                self._schedule_replies(a, now + delay / 1000.0, src, offered, q)
                entry["answered_by"].append(a.mac)
        self._log(self.queries, entry)

    def _schedule_replies(self, a, when, dest, services, query=None):
        src_ip = a.ip if a.assign else None
        if a.malformed:
            for k in a.malformed:
                self.at(when, lambda k=k: self._send_malformed(a, k, dest, src_ip))
            if not a.faults["malformed_then_valid"]:
                return
            when += a.faults["valid_after_ms"] / 1000.0
        gap = a.faults["duplicate_gap_ms"] / 1000.0
        for k in range(1 + int(a.faults["duplicates"])):
            self.at(when + k * gap, lambda: self._send_reply(a, dest, services, src_ip, query))

    def _send_reply(self, a, dest, services, src_ip, query=None):
        if a not in self.adapters:
            return
        if self.send(self.disc, a.reply_wire(services, query), dest, src_ip):
            a.discovery_replies += 1
            self.dirty = True

    def _send_flood(self, a, dest, services):
        wires = a.flood_wires(services)
        spread = float(a.faults["flood_ms"]) / 1000.0
        if spread <= 0:
            self._send_flood_part(a, dest, wires)
            return
        steps = max(1, int(spread / 0.01))
        start = time.monotonic()
        for step in range(steps):
            part = wires[len(wires) * step // steps:len(wires) * (step + 1) // steps]
            self.at(start + spread * step / steps, lambda part=part: self._send_flood_part(a, dest, part))

    def _send_flood_part(self, a, dest, wires):
        if a not in self.adapters:
            return
        # A socket of its own, bound to the host's address and connected to the destination:
        # the plainest send there is, so that a burst takes as little time as it can.
        start = time.monotonic()
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
                if a.assign and self.owns(a.ip):
                    s.bind((a.ip, 0))
                s.connect(tuple(dest))
                send = s.send
                for wire in wires:
                    send(wire)
                    a.flood_sent += 1
        except OSError as e:
            self.errors.append(f"flood to {dest}: {e}")
        a.flood_seconds += time.monotonic() - start
        self.dirty = True

    def _send_malformed(self, a, kind, dest, src_ip):
        if a not in self.adapters:
            return
        if self.send(self.disc, a.malformed_wire(kind), dest, src_ip):
            a.malformed_sent += 1
            self.dirty = True

    # --- configuration packets ---

    def _on_config(self, sock):
        data, src, dst = self._recv(sock)
        entry = {"t": time.monotonic(), "wall": time.time(), "src": list(src), "dst": dst,
                 "len": len(data), "magic_ok": data[:4] == b"NCF1", "mac_wire": data[6:12].hex(),
                 "mac": None, "payload": None, "status": None, "replied": False, "applied": False}
        self._log(self.config_log, entry)
        if len(data) < 34 or data[:4] != b"NCF1":
            return
        length = struct.unpack(">I", data[30:34])[0]
        payload = data[34:34 + length].decode("ascii", "replace")
        entry["payload"] = payload
        entry["payload_length_ok"] = len(data) - 34 == length
        a = self.by_wire.get(data[6:12])
        if a is None:
            return
        entry["mac"] = a.mac
        a.config_packets += 1
        if a.faults["config_silent"]:
            return
        status = int(a.faults["config_status"])
        change = None
        if status == 0:
            change = self._parse_change(a, payload)
            if change is None:
                status = 2
        entry["status"] = status
        delay = a.faults["config_delay_ms"] / 1000.0
        self.at(time.monotonic() + delay, lambda: self._answer_config(a, data, src, status, change, entry))

    def _parse_change(self, a, payload):
        values = {}
        for line in payload.split("\n"):
            key, _, value = line.partition(" ")
            if key:
                values[key] = value.strip()
        if values.get("IPDHCPENABLE") == "1":
            return {"dhcp": True}
        if not is_dotted_quad(values.get("IPADDRESS", "")):
            return None
        change = {"dhcp": False, "ip": values["IPADDRESS"]}
        for key, field in (("IPNETMASK", "mask"), ("IPGATEWAY", "gateway")):
            if is_dotted_quad(values.get(key, "")):
                change[field] = values[key]
        return change

    def _answer_config(self, a, request, src, status, change, entry):
        reply_mac = a.faults["config_reply_mac"] or a.mac   # a foreign MAC, for tests
        reply = (b"NCF1" + struct.pack(">H", 1) + wire_mac(reply_mac) + b"\0" * 10
                 + socket.inet_aton(a.ip) + struct.pack(">HH", status, 0) + struct.pack(">I", 0))
        entry["replied"] = self.send(self.conf, reply, src, a.ip if a.assign else None)
        if change is not None:
            self._apply(a, change)
            entry["applied"] = True
        self.dirty = True

    def _apply(self, a, change):
        old_ip, old_mask = a.ip, a.mask
        if change["dhcp"]:
            a.ip = self._dhcp_address(a)
            a.dhcp = True
        else:
            a.ip = change["ip"]
            a.mask = change.get("mask", a.mask)
            a.gateway = change.get("gateway", a.gateway)
            a.dhcp = False
        a.changed = True
        a.changes.append({"t": time.monotonic(), "from": old_ip, "to": a.ip, "mask": a.mask,
                          "gateway": a.gateway, "dhcp": a.dhcp})
        a.invalidate()
        self.move_address(a, old_ip, old_mask)
        self.reindex()
        self.generation += 1

    def _dhcp_address(self, a):
        used = {x.ip for x in self.adapters} | {self.base_ip}
        for ip in self.dhcp_pool:
            if ip not in used:
                return ip
        net = ipaddress.IPv4Network(f"{a.ip}/{a.mask}", strict=False)
        for host in list(net.hosts())[99:]:
            if str(host) not in used:
                return str(host)
        return a.ip

    # --- control ---

    def _on_control(self, sock):
        conn, _ = sock.accept()
        conn.settimeout(5)
        try:
            buf = b""
            while not buf.endswith(b"\n"):
                chunk = conn.recv(65536)
                if not chunk:
                    break
                buf += chunk
            answer = self._control(json.loads(buf.decode() or "{}"))
        except (ValueError, OSError) as e:
            answer = {"ok": False, "error": f"{type(e).__name__}: {e}"}
        try:
            conn.sendall(json.dumps(answer).encode() + b"\n")
        except OSError:
            pass
        conn.close()

    def _control(self, req):
        cmd = req.get("cmd")
        try:
            if cmd == "load":
                config = req["config"] if "config" in req else json.load(open(req["path"]))
                self.load(config)
                self.write_state(force=True)
                return {"ok": True, "generation": self.generation}
            if cmd == "state":
                return {"ok": True, "state": self.state()}
            if cmd == "clear":
                self.clear()
                return {"ok": True}
            if cmd == "stop":
                self.running = False
                return {"ok": True}
        except (ConfigError, KeyError, OSError, ValueError) as e:
            return {"ok": False, "error": f"{type(e).__name__}: {e}"}
        return {"ok": False, "error": f"unknown command {cmd!r}"}

    def _log(self, log, entry):
        log.append(entry)
        if len(log) > LOG_LIMIT:
            del log[:len(log) - LOG_LIMIT]
        self.dirty = True

    # --- main loop ---

    def run(self):
        while self.running:
            now = time.monotonic()
            while self.timers and self.timers[0][0] <= now:
                _, _, fn = heapq.heappop(self.timers)
                fn()
                now = time.monotonic()
            timeout = 0.1
            if self.timers:
                timeout = max(0.0, min(timeout, self.timers[0][0] - now))
            for key, _ in self.sel.select(timeout):
                key.data(key.fileobj)
            self.write_state()
        self.write_state(force=True)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--name", required=True)
    p.add_argument("--interface", required=True)
    p.add_argument("--base", required=True, help="the namespace's own address, a.b.c.d/len")
    p.add_argument("--control", required=True, help="path of the Unix control socket")
    p.add_argument("--state", required=True, help="path of the JSON state file")
    p.add_argument("--config", help="JSON configuration to load at start")
    p.add_argument("--netns", required=True, help="the lab namespace this must run in")
    p.add_argument("--outer-netns-inode", type=int, required=True,
                   help="inode of the namespace towards the real network")
    args = p.parse_args()

    # Port 5353 of the default namespace is the real network's: run only inside the named
    # lab namespace.
    here = netns_inode("/proc/self/ns/net")
    try:
        lab_ns = netns_inode(f"/run/netns/{args.netns}")
    except OSError:
        sys.exit(f"adapter_emulator: no network namespace {args.netns}")
    outer = {args.outer_netns_inode}
    try:
        outer.add(netns_inode("/proc/1/ns/net"))
    except OSError:
        pass
    if here != lab_ns or here in outer:
        sys.exit(f"adapter_emulator: refusing to run outside the lab namespace {args.netns}")
    if not os.path.exists(f"/sys/class/net/{args.interface}") and \
            subprocess.run(["ip", "link", "show", args.interface], capture_output=True).returncode:
        sys.exit(f"adapter_emulator: no interface {args.interface} in this namespace")

    emu = Emulator(args)

    def stop(_sig, _frm):
        emu.running = False
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        emu.run()
    finally:
        for path in (args.control,):
            try:
                os.unlink(path)
            except OSError:
                pass


if __name__ == "__main__":
    main()
