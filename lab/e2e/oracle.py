"""Expected results, computed in Python from what the emulator sent.

A small model of the plug-in's documented rules: tagged-value text, reply lines to adapter
records, record keys, filters, and the reading of a discovery reply. The end-to-end tests
compare the plug-in's output with it; the emulator tests use the reply reader to check that
what the emulator sends is read as intended.
"""

import struct

# --- tagged-value text: flat elements, exact names, first occurrence wins, no escaping ---


def get_tag_value(text, name):
    """(found, value)."""
    opening, closing = f"<{name}>", f"</{name}>"
    start, end = text.find(opening), text.find(closing)
    if start < 0 or end < 0:
        return False, ""
    return True, text[start + len(opening):end]


def remove_element(text, name):
    opening, closing = f"<{name}>", f"</{name}>"
    start, end = text.find(opening), text.find(closing)
    if start < 0 or end < 0:
        return text
    return text[:start] + text[end + len(closing):]


def set_tag_value(text, name, value):
    if not name:
        return text
    return remove_element(text, name) + f"<{name}>{value}</{name}>"


def list_tags(text):
    names, work = [], text
    while work:
        lt, gt = work.find("<"), work.find(">")
        if lt < 0 or gt < 0 or gt < lt:
            break
        opening = work[lt:gt + 1]
        closing = opening[0] + "/" + opening[1:]
        end = work.find(closing)
        if end < 0:
            break
        names.append(opening[1:-1])
        work = work[end + len(closing):]
    return names


def element(name, value):
    return f"<{name}>{value}</{name}>"


# --- MAC forms ---


def bit_reverse(byte):
    return int(f"{byte:08b}"[::-1], 2)


def _pair(text, i):
    pair = text[i:i + 2]
    try:
        return int(pair, 16) & 0xFF if pair.strip() else 0
    except ValueError:
        return 0


def mac_from_wire_text(text):
    return "".join(f"{bit_reverse(_pair(text, i)):02x}" for i in range(0, 12, 2))


def mac_to_wire_text(mac):
    return "".join(f"{bit_reverse(int(mac[i:i + 2], 16)):02x}" for i in range(0, 12, 2))


# --- reply lines to records ---


def reply_lines(txt_host, txt_scan):
    """The lines a reply yields: "_host-config" strings (non-empty, unchanged), then every
    "_network-scan" string with its first "=" turned into a blank."""
    return [s for s in txt_host if s] + [s.replace("=", " ", 1) for s in txt_scan]


def build_records(lines):
    common = ""
    ports = {}
    for line in lines:
        p1 = line.find(" ")
        key = line[:p1] if p1 >= 0 else ""
        p2 = line.find(" ", p1 + 1) if p1 >= 0 else -1
        if p2 >= 0 and p2 - p1 - 1 <= 1:
            port = line[p1 + 1:p2]
            value = line[p2 + 1:].replace('"', "")
            rec = ports.get(port, "")
            rec = set_tag_value(rec, "ADAPTERPORT", port)
            rec = set_tag_value(rec, key, value)
            ports[port] = rec
        else:
            value = (line[p1 + 1:] if p1 >= 0 else line).replace('"', "")
            if key == "MACUAA":
                value = mac_from_wire_text(value)
            common = set_tag_value(common, key, value)
    return [ports[p] + common for p in sorted(ports, key=lambda s: s.encode())]


def expected_records(adapter_state, subnet, broadcast):
    """The records one adapter's reply gives in a pass with that subnet and target address."""
    lines = reply_lines(adapter_state["txt_host"] if "host-config" in adapter_state["services"] else [],
                        adapter_state["txt_scan"] if "network-scan" in adapter_state["services"] else [])
    lines += [f"SUBNETADDRESS {subnet}", f"BROADCASTADDRESS {broadcast}"]
    return build_records(lines)


def record_key(record):
    return get_tag_value(record, "MACUAA")[1] + "__" + get_tag_value(record, "ADAPTERPORT")[1]


def table(records):
    """Records as the found-adapter table holds them: one per key, the last one stored wins,
    listed in byte-wise key order."""
    by_key = {}
    for r in records:
        by_key[record_key(r)] = r
    return [by_key[k] for k in sorted(by_key, key=lambda s: s.encode())]


def matches_filter(record, flt):
    if not flt:
        return True
    names = list_tags(flt)
    return all(get_tag_value(flt, n)[1] == get_tag_value(record, n)[1] for n in names)


# --- the reading of a discovery reply ---


def _read_name(data, pos):
    """(name bytes, position after the name) or None when the name reaches past the end."""
    n = len(data)
    text = b""
    if pos >= n:
        return None
    if data[pos] == 0:
        return b"", pos + 1
    while True:
        if pos >= n:
            return None
        b = data[pos]
        if b == 0:
            return text[:260], pos + 1
        if b & 0xC0:
            if pos + 1 >= n:
                return None
            start = (((b & 0x3F) << 8) | data[pos + 1]) + 1
            end = data.find(b"\0", start)
            if start > n or end < 0:
                return None
            return (text + data[start:end])[:260], pos + 2
        if pos + 1 + b > n:
            return None
        text += data[pos + 1:pos + 1 + b]
        pos += 1 + b


def _find_txt(data, pos, label):
    remaining = len(data) - pos
    while remaining > 0:
        got = _read_name(data, pos)
        if got is None:
            return None
        name, p = got
        if not name or p + 10 > len(data):
            return None
        rtype, _cls, _ttl, rdlength = struct.unpack(">HHIH", data[p:p + 10])
        if label.encode() in name and rtype == 16:
            return p
        nxt = p + 10 + rdlength
        if nxt > len(data):
            return None
        remaining -= nxt - pos
        pos = nxt
    return None


def _txt_strings(data, p):
    rdlength = struct.unpack(">H", data[p + 8:p + 10])[0]
    q, out = p + 10, []
    while rdlength > 0 and q < len(data):
        size = data[q]
        if q + 1 + size > len(data) or size + 1 > rdlength:
            break
        out.append(data[q + 1:q + 1 + size].decode("latin-1"))
        q += size + 1
        rdlength -= size + 1
    return out


def decode_reply(data):
    """The text lines that a discovery reply yields."""
    pos = 12 if len(data) >= 12 else 0
    lines = []
    for label, scan in (("_host-config", False), ("_network-scan", True)):
        p = _find_txt(data, pos, label)
        if p is None:
            continue
        for s in _txt_strings(data, p):
            if scan:
                lines.append(s.replace("=", " ", 1))
            elif s:
                lines.append(s)
    return lines
