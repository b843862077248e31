#!/usr/bin/python3
"""cvnt.exe against an adapter stand-in on 127.0.0.1:5353.

The stand-in answers every discovery query with one reply that describes an adapter with two
ports, its values holding nearly every byte value. cvnt then searches only that host
(--local off --remote 127.0.0.1), so nothing leaves loopback. Checked: the query's size, that
--json is valid JSON holding exactly the records of --raw, the table's rows, --csv (guarded,
after the byte order mark) and --csv-raw (exact), a filter, and that configure --dry-run shows
the record found and calls nothing.

    loopback_e2e.py -- COMMAND...      (COMMAND runs cvnt.exe, e.g. the emulator and its path)
"""

import csv
import io
import json
import re
import socket
import struct
import subprocess
import sys
import threading

# Values sent for port 2: every byte but NUL, CR, LF (line ends of --raw), the double quote
# (which the plug-in removes from values) and the angle brackets (a line holding one is left
# out), split over two lines to fit TXT strings.
LOW = bytes(b for b in range(1, 0x80) if b not in (0x0A, 0x0D, 0x22, 0x3C, 0x3E))
HIGH = bytes(range(0x80, 0x100))
LINES = [b"MACUAA 0020008548c3", b"MODEL NCF-200", b"IPADDRESS 127.0.0.1", b"IPNETMASK 255.0.0.0",
         b"NAME 1 Front desk", b"LOCATION 1 hall", b"NAME 2 " + LOW, b"NOTE 2 " + HIGH]
SEARCH = ["--local", "off", "--remote", "127.0.0.1", "--timeout", "500"]


def reply():
    """A DNS-format response holding one TXT record of the _host-config service."""
    header = struct.pack(">HHHHHH", 0, 0x8400, 0, 1, 0, 0)
    owner = b"".join(bytes([len(label)]) + label for label in (b"ps1", b"_host-config", b"_udp", b"local")) + b"\0"
    rdata = b"".join(bytes([len(line)]) + line for line in LINES)
    return header + owner + struct.pack(">HHIH", 16, 1, 120, len(rdata)) + rdata


class Responder(threading.Thread):
    def __init__(self):
        super().__init__(daemon=True)
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 5353))
        self.sock.settimeout(0.2)
        self.queries = []
        self.stopping = False

    def run(self):
        answer = reply()
        while not self.stopping:
            try:
                query, sender = self.sock.recvfrom(2048)
            except socket.timeout:
                continue
            self.queries.append(query)
            self.sock.sendto(answer, sender)

    def stop(self):
        self.stopping = True
        self.join()
        self.sock.close()


def elements(record):
    """(name, value) of a record text read one element after another, first occurrence kept."""
    fields, position = [], 0
    while True:
        start = record.find("<", position)
        end = record.find(">", start + 1) if start >= 0 else -1
        if end < 0:
            return fields
        name = record[start + 1:end]
        close = record.find("</" + name + ">", end + 1)
        if close < 0:
            return fields
        if name not in [n for n, _ in fields]:
            fields.append((name, record[end + 1:close]))
        position = close + len(name) + 3


def lines_of(text):
    return [line for line in re.split(r"\r?\n", text)][:-1] if text else []


def run_bytes(command, *args, stderr=b""):
    result = subprocess.run(command + list(args), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60)
    if result.returncode != 0 or result.stderr != stderr:
        raise AssertionError("%r: status %d, stderr %r" % (args, result.returncode, result.stderr))
    return result.stdout


def run(command, *args, stderr=b"", encoding="latin-1"):
    return run_bytes(command, *args, stderr=stderr).decode(encoding)


def check(command):
    raw = lines_of(run(command, "discover", *SEARCH, "--raw"))
    assert len(raw) == 2, raw
    records = [elements(r) for r in raw]

    def no_repeats(pairs):
        names = [name for name, _ in pairs]
        assert len(names) == len(set(names)), "a name written twice: %r" % names
        return pairs

    text = run(command, "discover", *SEARCH, "--json")
    assert all(ord(c) < 0x80 for c in text), "--json is not ASCII"
    objects = json.loads(text, object_pairs_hook=no_repeats)
    assert objects == records, "--json differs from --raw:\n%r\n%r" % (objects, records)
    values = [dict(r) for r in records]
    assert [v["ADAPTERPORT"] for v in values] == ["1", "2"], values
    assert all(v["MACUAA"] == "000400a112c3" and v["BROADCASTADDRESS"] == "127.0.0.1" for v in values), values
    assert values[1]["NAME"] == LOW.decode("latin-1"), values[1]["NAME"]
    assert values[1]["NOTE"] == HIGH.decode("latin-1"), values[1]["NOTE"]

    # The default table: NAME, which both records carry, is too wide for 120 characters with
    # its escapes; LOCATION and NOTE are carried by one record of two.
    table = lines_of(run(command, "discover", *SEARCH, stderr=b"cvnt: the table leaves out 3 tags that half of "
                         b"the records or fewer carry, or that found no room in 120 columns; --columns TAG,... "
                         b"chooses the columns, --json and --csv show every tag\r\n", encoding="utf-8"))
    assert len(table) == 4, table
    assert table[0] == "MAC address   port  IP address  netmask    model    subnet", table[0]
    assert table[2] == "000400a112c3  1     127.0.0.1   255.0.0.0  NCF-200  127.0.0.1", table[2]
    assert all(len(line) <= 120 for line in table), table
    table = lines_of(run(command, "discover", *SEARCH, "--columns", "ADAPTERPORT,NAME,NOTE", encoding="utf-8"))
    assert len(table) == 4, table
    assert table[2] == "1     Front desk", table[2]
    assert table[3].startswith("2     \\x01\\x02") and "\\x7f" in table[3], table[3]
    # The bytes from 0x80 are no UTF-8: each one character, the C1 controls escaped.
    note = "".join("\\x%02x" % b for b in range(0x80, 0xA0)) + HIGH[0x20:].decode("latin-1")
    assert table[3].endswith(note), table[3]
    assert not any(ord(c) < 0x20 for line in table for c in line), "a control byte reached the table"

    # --csv: the table's columns by tag name, every value as --json reads it (UTF-8 here).
    columns = ["MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY", "SUBNETADDRESS"]
    for record in records:
        columns += [n for n, _ in record if n not in columns and n != "BROADCASTADDRESS"]
    # It begins with the UTF-8 byte order mark, for spreadsheets; --csv-raw has none.
    data = run_bytes(command, "discover", *SEARCH, "--csv")
    assert data.startswith(b"\xef\xbb\xbfMACUAA,"), data[:20]
    assert data.count(b"\n") == data.count(b"\r\n") == 3, "not CR LF line ends: %r" % data
    exact = run_bytes(command, "discover", *SEARCH, "--csv-raw")
    assert exact.startswith(b"MACUAA,"), exact[:20]
    exact_rows = list(csv.reader(io.StringIO(exact.decode("utf-8"), newline="")))
    assert exact_rows[1:] == [[dict(r).get(c, "") for c in columns] for r in records], exact_rows[1:]
    rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
    assert rows[0] == columns, rows[0]
    assert rows[1:] == [[guarded(dict(r).get(c, "")) for c in columns] for r in records], rows[1:]

    # configure --dry-run: the record found and the text Configure would be given, and no call.
    dry = run(command, "configure", *SEARCH, "--mac", "00:04:00:a1:12:c3", "--port", "2", "--dhcp", "--dry-run")
    assert dry.startswith("Found adapter 000400a112c3 port 2 at 127.0.0.1. Configure would be called with its "
                          "record\r\n  <"), dry
    assert dry.endswith("\r\nand the settings\r\n  <IPADDRSOURCE>1</IPADDRSOURCE>\r\nNothing was sent (--dry-run).\r\n"), dry
    result = json.loads(run(command, "configure", "--json", *SEARCH, "--mac", "000400a112c3", "--dhcp", "--dry-run"))
    assert (result["status"], result["code"], result["configuration"]) == ("dry-run", None,
                                                                           "<IPADDRSOURCE>1</IPADDRSOURCE>"), result
    assert result["record"] == dict(records[0]), result["record"]

    port2 = json.loads(run(command, "list", *SEARCH, "--json", "ADAPTERPORT=2", "MACUAA=000400a112c3"))
    assert [dict(o)["ADAPTERPORT"] for o in port2] == ["2"], port2
    assert json.loads(run(command, "list", *SEARCH, "--json", "MACUAA=ffffffffffff")) == []


def guarded(value):
    """A value as --csv writes it: an apostrophe before a formula character that begins it or
    follows a ";" or a tab (the bytes of port 2 hold ";=")."""
    out, start = "", True
    for ch in value:
        if start and ch in "=+-@\t\r":
            out += "'"
        start = ch in ";\t"
        out += ch
    return out


def main():
    command = sys.argv[2:] if sys.argv[1:2] == ["--"] else sys.argv[1:]
    responder = Responder()
    responder.start()
    try:
        check(command)
    finally:
        responder.stop()
    sizes = sorted(set(len(q) for q in responder.queries))
    # Two queries a search (the copy within the first half of the time-out), eight searches, and
    # one query each for the two searches of configure.
    assert len(responder.queries) == 18 and sizes == [71], "queries: %d of sizes %r" % (len(responder.queries), sizes)
    print("ok: %d queries of %r bytes" % (len(responder.queries), sizes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
