"""Replies that an imitating device crafts, through the plug-in under Wine.

Every string that Enumerate writes must be one whole record of one adapter port whose only
SUBNETADDRESS and BROADCASTADDRESS elements are the pass's own, its last two; the adapters of
the same pass that answer normally must come out exactly as the oracle says; and an adapter
whose reply names are compressed in several steps must be found with the record of its plain
twin.
"""

import copy

import fleet
import oracle
from labkit import LabTestCase

A = ("10.231.1.0", "10.231.1.255")
T = 600  # ms
FOREIGN = "<BROADCASTADDRESS>10.66.0.255</BROADCASTADDRESS>"
NUL = "\u0000"

# (what, adapter): each hostile adapter on subnet A, with what its reply carries.
HOSTILE = [
    ("NUL at the end of port strings",
     fleet.adapter("000400d00001", "10.231.1.41", "255.255.255.0",
                   ports={"1": [["PORTNAME", "LPT1" + NUL]], "2": [["PORTNAME", "LPT2" + NUL]],
                          "3": [["PORTNAME", "LPT3" + NUL]]},
                   props=[["MODEL", "NCF-200" + NUL]])),
    ("NUL before tag text",
     fleet.adapter("000400d00002", "10.231.1.42", "255.255.255.0",
                   ports={"1": [["PORTNAME", "LPT1" + NUL + "<MACUAA>0004000000ff</MACUAA>" + FOREIGN]]},
                   host_extra=["COMMENT x" + NUL + "<ADAPTERPORT>9</ADAPTERPORT>" + FOREIGN])),
    ("tag text in a common value",
     fleet.adapter("000400d00003", "10.231.1.43", "255.255.255.0",
                   props=[["MODEL", FOREIGN], ["LOCATION", "Room </LOCATION>7"], ["/MACUAA", "x"]])),
    ("tag text in a port value",
     fleet.adapter("000400d00004", "10.231.1.44", "255.255.255.0",
                   ports={"1": [["PORTNAME", FOREIGN], ["PORTSTATUS", "Ready"]],
                          "2": [["PORTNAME", "LPT2"]]})),
    ("the pass's keys sent by the adapter",
     fleet.adapter("000400d00005", "10.231.1.45", "255.255.255.0",
                   ports={"1": [["PORTNAME", "LPT1"], ["BROADCASTADDRESS", "10.66.0.255"],
                                ["SUBNETADDRESS", "10.66.0.0"]]},
                   props=[["SUBNETADDRESS", "10.66.0.0"], ["BROADCASTADDRESS", "10.66.0.255"]],
                   scan=[["BROADCASTADDRESS", "10.66.0.255"]])),
    ("the pass's keys in other cases, with blanks or control bytes",
     fleet.adapter("000400d00009", "10.231.1.49", "255.255.255.0",
                   ports={"1": [["PORTNAME", "LPT1"], ["BroadcastAddress", "10.66.0.255"],
                                ["SUBNETADDRESS\t", "10.66.0.0"]],
                          "2": [["PORTNAME", "LPT2"], ["NAME\x1b[2J", "x"]]},
                   props=[["subnetaddress", "10.66.0.0"], ["BROADCASTADDRESS\r", "10.66.0.255"],
                          ["MODEL\x7f", "x"], ["NOTE", "tab\tand ESC\x1b kept"]],
                   scan=[["SubnetAddress", "10.66.0.0"], ["BROADCASTADDRESS\t", "10.66.0.255"]])),
]
# Many one-character ports and many common keys: every port's record would copy the whole
# common part. What one reply yields is bounded (64 records, 64 KiB of record text).
CRAFTED_PORTS = [chr(c) for c in range(0x21, 0x7F) if chr(c) not in "<>"]
CRAFTED = fleet.adapter("000400d00008", "10.231.1.48", "255.255.255.0",
                        ports={p: [["P", "v"]] for p in CRAFTED_PORTS},
                        props=[[f"K{i}", "v"] for i in range(500)])
REPLY_RECORDS, REPLY_BYTES = 64, 64 * 1024

KEY_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def index_slots(line_count):
    """The slots of the hash index the record builder once had: a power of two, at least 16
    and at least 4 per line."""
    slots = 16
    while slots < 4 * line_count:
        slots *= 2
    return slots


def colliding_keys(count, slots):
    """`count` four-character keys, in alphabet order, that all share the home slot of "0000"
    in that index of `slots` slots: its hash was an unseeded 64-bit FNV-1a, folded (h ^ h >> 29).
    Found by brute force (about 10 s for 1,000 keys of 8,192 slots)."""
    mask, full, prime = slots - 1, (1 << 64) - 1, 1099511628211
    codes = [ord(c) for c in KEY_ALPHABET]
    home, keys = None, []
    for a in codes:
        sa = ((1469598103934665603 ^ a) * prime) & full
        for b in codes:
            sb = ((sa ^ b) * prime) & full
            for c in codes:
                sc = ((sb ^ c) * prime) & full
                for d in codes:
                    x = ((sc ^ d) * prime) & full
                    slot = (x ^ (x >> 29)) & mask
                    if home is None:
                        home = slot
                    if slot == home:
                        keys.append(chr(a) + chr(b) + chr(c) + chr(d))
                        if len(keys) == count:
                            return keys
    raise ValueError(f"fewer than {count} four-character keys share a slot of {slots}")


def ordinary_keys(count):
    """The first `count` four-character keys in alphabet order."""
    n = len(KEY_ALPHABET)
    return ["".join(KEY_ALPHABET[i // n ** p % n] for p in (3, 2, 1, 0)) for i in range(count)]


def keyed_fleet(count, network, keys, mac_prefix):
    """`count` one-port adapters whose "_host-config" answer carries `keys` as common keys (and
    no "_network-scan" answer): a reply of 4 + len(keys) + 1 lines, to which a pass adds 2."""
    config = fleet.many(count, network, mac_prefix=mac_prefix)
    for a in config["adapters"]:
        a["props"] = [[k, "v"] for k in keys]
        a["services"] = ["host-config"]
    return config


# Adapters whose keys all shared one home slot of the builder's former hash index: the records
# come out as for any other keys.
AIMED_KEY_COUNT = 300
AIMED = dict(keyed_fleet(1, "10.231.1.0/24", [], "0004d1")["adapters"][0], ip="10.231.1.50", name="aimed")

TWIN = fleet.adapter("000400d00006", "10.231.1.46", "255.255.255.0",
                     ports={"1": fleet.TXT_PORT, "2": [["PORTNAME", "LPT2"]]},
                     props=[["MODEL", '"Net Adapter 3"']], scan=[["SERIAL", "TW-1"]])
NESTED = dict(copy.deepcopy(TWIN), mac="000400d00007", ip="10.231.1.47", faults={"ptr_first": True})


def sound_key(key):
    """A key that no reader takes for the pass's own: not beginning with "/", not SUBNETADDRESS
    or BROADCASTADDRESS with ASCII case ignored, no control byte or DEL."""
    upper = "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in key)
    return (not key.startswith("/") and upper not in ("SUBNETADDRESS", "BROADCASTADDRESS")
            and all(ord(c) >= 0x21 and ord(c) != 0x7F for c in key))


def sound_lines(adapter_state):
    """The lines a reply yields under the rules that keep records whole: a string ends at its
    first NUL, and a line holding "<" or ">", or whose key is not sound, is left out."""
    host = [s.split(NUL)[0] for s in adapter_state["txt_host"]]
    scan = [s.split(NUL)[0] for s in adapter_state["txt_scan"]]
    lines = oracle.reply_lines(host, scan)
    return [line for line in lines
            if "<" not in line and ">" not in line
            and (" " not in line or sound_key(line.split(" ")[0]))]


def sound_records(adapter_state, subnet, broadcast):
    lines = sound_lines(adapter_state) + [f"SUBNETADDRESS {subnet}", f"BROADCASTADDRESS {broadcast}"]
    return oracle.build_records(lines)


class HostileReplyTests(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        config = fleet.standard()
        cls.aimed_keys = colliding_keys(AIMED_KEY_COUNT, index_slots(4 + AIMED_KEY_COUNT + 1 + 2))
        aimed = dict(AIMED, props=[[k, "v"] for k in cls.aimed_keys])
        config["a"]["adapters"] += [a for _, a in HOSTILE] + [TWIN, NESTED, CRAFTED, aimed]
        for name, emu in cls.lab.emulators.items():
            emu.load(config[name])
            emu.clear()
        cls.state = cls.lab.emu("a").state()
        cls.run_ = None

    def records(self):
        if HostileReplyTests.run_ is None:
            text = f"<TIMEOUT>{T}</TIMEOUT><LocalSubnets>0</LocalSubnets><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>"
            run = self.host_ok("init", "discover", text, "enumerate", "")
            self.assertEqual(run.of("discover")[0].code, 0, run.describe())
            self.assertEqual(run.of("enumerate")[0].code, 0, run.describe())
            HostileReplyTests.run_ = run
        return HostileReplyTests.run_.of("enumerate")[0].records

    def adapter_state(self, mac):
        return self.lab.emu("a").adapter(mac, self.state)

    def test_every_string_is_one_whole_record_with_the_pass_subnet(self):
        tail = oracle.element("SUBNETADDRESS", A[0]) + oracle.element("BROADCASTADDRESS", A[1])
        records = self.records()
        self.assertTrue(records)
        for record in records:
            with self.subTest(record=record):
                self.assertTrue(record.endswith(tail))
                self.assertEqual(record.count("<SUBNETADDRESS>"), 1)
                self.assertEqual(record.count("<BROADCASTADDRESS>"), 1)
                mac = oracle.get_tag_value(record, "MACUAA")[1]
                self.assertTrue(any(a["mac"] == mac for a in self.state["adapters"]), mac)

    def test_one_string_per_port_of_each_hostile_adapter(self):
        records = self.records()
        for what, adapter in HOSTILE:
            with self.subTest(what):
                mine = [r for r in records if oracle.get_tag_value(r, "MACUAA")[1] == adapter["mac"]]
                self.assertEqual(len(mine), len(adapter["ports"]), mine)
                self.assertEqual(mine, sound_records(self.adapter_state(adapter["mac"]), *A))

    def test_adapters_answering_normally_are_unaffected(self):
        hostile = {a["mac"] for _, a in HOSTILE}
        plain = [a for a in self.state["adapters"]
                 if a["mac"] not in hostile and a["mac"] not in (NESTED["mac"], CRAFTED["mac"], AIMED["mac"])]
        expected = []
        for a in plain:
            expected += oracle.expected_records(a, *A)
        got = [r for r in self.records() if oracle.get_tag_value(r, "MACUAA")[1] in {a["mac"] for a in plain}]
        self.assertEqual(got, oracle.table(expected))

    def test_what_one_crafted_reply_yields_is_bounded(self):
        mine = [r for r in self.records() if oracle.get_tag_value(r, "MACUAA")[1] == CRAFTED["mac"]]
        self.assertGreaterEqual(len(mine), 1)
        self.assertLessEqual(len(mine), REPLY_RECORDS)
        self.assertLessEqual(sum(len(r) for r in mine), REPLY_BYTES)
        # The ports that sort first are kept, each record whole.
        whole = sound_records(self.adapter_state(CRAFTED["mac"]), *A)
        self.assertEqual(len(whole), len(CRAFTED_PORTS))
        self.assertEqual(mine, whole[:len(mine)])

    def test_keys_aimed_at_a_hash_index_give_the_oracles_record(self):
        mine = [r for r in self.records() if oracle.get_tag_value(r, "MACUAA")[1] == AIMED["mac"]]
        self.assertEqual(mine, oracle.expected_records(self.adapter_state(AIMED["mac"]), *A))
        self.assertEqual(len(mine), 1)
        for key in HostileReplyTests.aimed_keys:
            self.assertIn(oracle.element(key, "v"), mine[0])

    def test_nested_compression_gives_the_record_of_the_plain_twin(self):
        records = self.records()
        twin = [r for r in records if oracle.get_tag_value(r, "MACUAA")[1] == TWIN["mac"]]
        nested = [r for r in records if oracle.get_tag_value(r, "MACUAA")[1] == NESTED["mac"]]
        self.assertEqual(len(twin), 2)
        as_twin = [r.replace(NESTED["mac"], TWIN["mac"]).replace(NESTED["ip"], TWIN["ip"]) for r in nested]
        self.assertEqual(as_twin, twin)
        self.assertEqual(nested, oracle.table(oracle.expected_records(self.adapter_state(NESTED["mac"]), *A)))


if __name__ == "__main__":
    import unittest
    unittest.main()
