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


def _pointer_run(data, target):
    """The text a compression pointer to `target` stands for: the bytes from target + 1 up to
    the next zero byte; where a label length is due and a pointer (both top bits) stands
    instead, that pointer's run, provided it points before the run that holds it and the name
    takes at most 8 pointers. None when it is malformed."""
    text = b""
    for _ in range(8):
        if target >= len(data):
            return None
        if data[target] & 0xC0 == 0xC0:
            if target + 1 >= len(data):
                return None
            nxt = ((data[target] & 0x3F) << 8) | data[target + 1]
        else:
            boundary = target + 1 + data[target]
            pos, nxt = target + 1, None
            while True:
                if pos >= len(data):
                    return None
                b = data[pos]
                if b == 0:
                    return text
                if pos == boundary:
                    if b & 0xC0 == 0xC0:
                        if pos + 1 >= len(data):
                            return None
                        nxt = ((b & 0x3F) << 8) | data[pos + 1]
                        break
                    boundary = pos + 1 + b
                text += bytes([b])
                if len(text) > 260:
                    return None
                pos += 1
        if nxt >= target:
            return None
        target = nxt
    return None


def _read_name(data, pos):
    """(name bytes, position after the name) or None when the name is malformed (reaches past
    the end, takes more than 260 bytes, or has a pointer that breaks the rules above)."""
    n = len(data)
    text = b""
    while True:
        if pos >= n:
            return None
        b = data[pos]
        if b == 0:
            return text, pos + 1
        if b & 0xC0:
            if pos + 1 >= n:
                return None
            run = _pointer_run(data, ((b & 0x3F) << 8) | data[pos + 1])
            if run is None or len(text) + len(run) > 260:
                return None
            return text + run, pos + 2
        if pos + 1 + b > n or len(text) + b > 260:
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


def _after_questions(data, pos, count):
    """Where the records after `count` questions (a name, QTYPE and QCLASS each) begin, or None
    when the questions do not lie whole in the datagram."""
    for _ in range(count):
        got = _read_name(data, pos)
        if got is None or got[1] + 4 > len(data):
            return None
        pos = got[1] + 4
    return pos


def decode_reply(data):
    """The text lines that a discovery reply yields. When neither service's answer is found
    after the header and the header counts questions, both are looked for after the questions
    (a reply that repeats them, as RFC 6762, 6.7 asks of some responders)."""
    pos = 12 if len(data) >= 12 else 0
    labels = (("_host-config", False), ("_network-scan", True))
    found = [_find_txt(data, pos, label) for label, _ in labels]
    questions = struct.unpack(">H", data[4:6])[0] if len(data) >= 12 else 0
    if found == [None, None] and questions:
        start = _after_questions(data, pos, questions)
        if start is not None:
            found = [_find_txt(data, start, label) for label, _ in labels]
    lines = []
    for (label, scan), p in zip(labels, found):
        if p is None:
            continue
        for s in _txt_strings(data, p):
            if scan:
                lines.append(s.replace("=", " ", 1))
            elif s:
                lines.append(s)
    return lines
