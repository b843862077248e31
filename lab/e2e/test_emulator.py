"""The adapter emulator, checked from the lab host namespace with a plain Python client.

These tests need no plug-in: they check that the emulator's replies are what the plug-in is to
read (valid DNS checked with dnspython's own parser, and the lines read by the documented reading
rules), and that its fault modes and configuration handling do what the plug-in's tests rely on.
"""

import json
import struct
import threading
import time

import dns.flags
import dns.message
import dns.name
import dns.rdataclass
import dns.rdatatype

import fleet
import oracle
from labkit import LabTestCase, measures_time

A_BCAST = "10.231.1.255"


def replies_by_src(result):
    return {r["src"][0]: bytes.fromhex(r["data"]) for r in result["replies"]}


class EmulatorTestCase(LabTestCase):
    def setUp(self):
        self.config = fleet.standard()
        for name, emu in self.lab.emulators.items():
            emu.load(self.config[name])
            emu.clear()

    def query(self, dst, wait=0.5, raw=None):
        args = ["query", dst, "--wait", wait]
        if raw is not None:
            args += ["--raw", raw.hex()]
        return self.lab.probe("host", *args)


class ReplyFormatTests(EmulatorTestCase):

    def test_replies_are_valid_dns_with_the_adapter_properties(self):
        for name, bcast in (("a", A_BCAST), ("b", "10.231.2.255"), ("r", "172.31.231.255")):
            state = self.lab.emu(name).state()
            got = replies_by_src(self.query(bcast))
            self.assertEqual(set(got), {a["ip"] for a in state["adapters"]})
            for a in state["adapters"]:
                with self.subTest(adapter=a["mac"]):
                    msg = dns.message.from_wire(got[a["ip"]])   # raises on a malformed message
                    self.assertTrue(msg.flags & dns.flags.QR)
                    self.assertEqual(len(msg.question), 0)
                    txt = {str(rr.name): [s.decode() for s in rr[0].strings]
                           for rr in msg.answer if rr.rdtype == dns.rdatatype.TXT}
                    self.assertEqual(txt, {
                        f"{a['name']}._host-config._udp.local.": a["txt_host"],
                        f"{a['name']}._network-scan._tcp.local.": a["txt_scan"]})
                    self.assertIn(f"MACUAA {a['mac_wire']}", a["txt_host"])

    def test_mac_travels_bit_reversed(self):
        cases = [("000400a112c3", "0020008548c3"), ("0004001a2b3c", "00200058d43c"),
                 ("00040055aa01", "002000aa5580")]
        state = self.lab.emu("a").state()
        for mac, wire in cases:
            with self.subTest(mac=mac):
                self.assertEqual(self.lab.emu("a").adapter(mac, state)["mac_wire"], wire)
                self.assertEqual(oracle.mac_to_wire_text(mac), wire)
                self.assertEqual(oracle.mac_from_wire_text(wire), mac)

    def test_replies_use_name_compression(self):
        wire = replies_by_src(self.query("10.231.1.11"))["10.231.1.11"]
        self.assertEqual(wire.count(b"\x05local"), 1, wire)
        # The TXT owner of "_host-config" repeats the SRV owner: a pointer to offset 12.
        self.assertIn(b"\xc0\x0c\x00\x10", wire)

    def test_replies_read_by_the_plugin_rules_give_the_expected_lines(self):
        state = self.lab.emu("a").state()
        got = replies_by_src(self.query(A_BCAST))
        for a in state["adapters"]:
            with self.subTest(adapter=a["mac"]):
                self.assertEqual(oracle.decode_reply(got[a["ip"]]),
                                 oracle.reply_lines(a["txt_host"], a["txt_scan"]))

    def test_echo_question_repeats_the_query_question_section(self):
        mac, ip = "000400a112c3", "10.231.1.11"
        plain = dns.message.from_wire(replies_by_src(self.query(ip))[ip])
        self.lab.emu("a").load(fleet.with_faults(fleet.standard()["a"], mac, echo_question=True))
        query = dns.message.make_query("_host-config._udp.local.", "SRV")
        query.find_rrset(query.question, dns.name.from_text("_network-scan._tcp.local."), dns.rdataclass.IN,
                         dns.rdatatype.SRV, create=True)
        query.id = 0x1234
        wire = replies_by_src(self.query(ip, raw=query.to_wire()))[ip]
        echoed = dns.message.from_wire(wire)
        self.assertEqual(echoed.id, 0x1234)
        self.assertEqual([(str(q.name), q.rdtype, q.rdclass) for q in echoed.question],
                         [(str(q.name), q.rdtype, q.rdclass) for q in query.question])
        self.assertEqual(struct.unpack(">H", wire[4:6])[0], 2)
        self.assertEqual(echoed.answer, plain.answer)
        self.assertEqual(echoed.additional, plain.additional)
        # The answers' owners point into the repeated questions: the SRV owner is the instance
        # label and a pointer to the first question's name at offset 12.
        self.assertIn(b"\xc0\x0c\x00\x21", wire)
        # Read after the questions, the reply gives the lines of the plain one.
        state = self.lab.emu("a").adapter(mac)
        self.assertEqual(oracle.decode_reply(wire), oracle.reply_lines(state["txt_host"], state["txt_scan"]))
        self.assertEqual(oracle.decode_reply(wire), oracle.decode_reply(plain.to_wire()))

    def test_reply_answers_only_the_services_asked_for(self):
        def query_for(*labels):
            q = struct.pack(">6H", 0, 0, len(labels), 0, 0, 0)
            for l in labels:
                q += b"".join(bytes([len(x)]) + x.encode() for x in l.split(".")) + b"\0\x00\x21\x00\x01"
            return q
        cases = [(("_host-config._udp.local",), {"_host-config"}),
                 (("_network-scan._tcp.local",), {"_network-scan"}),
                 (("_host-config._udp.local", "_network-scan._tcp.local"), {"_host-config", "_network-scan"}),
                 (("_other._udp.local",), None)]
        for labels, services in cases:
            with self.subTest(labels=labels):
                got = replies_by_src(self.query("10.231.1.12", raw=query_for(*labels)))
                if services is None:
                    self.assertEqual(got, {})
                    continue
                msg = dns.message.from_wire(got["10.231.1.12"])
                owners = {str(rr.name).split(".")[1] for rr in msg.answer if rr.rdtype == dns.rdatatype.TXT}
                self.assertEqual(owners, services)

    def test_adapter_answers_only_for_the_services_it_offers(self):
        a = fleet.standard()["a"]
        a["adapters"][0]["services"] = ["host-config"]
        a["adapters"][1]["services"] = ["network-scan"]
        self.lab.emu("a").load(a)
        got = replies_by_src(self.query(A_BCAST))
        owners = {ip: {str(rr.name).split(".")[1] for rr in dns.message.from_wire(w).answer
                       if rr.rdtype == dns.rdatatype.TXT} for ip, w in got.items()}
        self.assertEqual(owners, {"10.231.1.11": {"_host-config"}, "10.231.1.12": {"_network-scan"},
                                  "10.231.1.13": {"_host-config", "_network-scan"}})

    def test_datagram_that_is_no_query_is_logged_and_not_answered(self):
        got = self.query(A_BCAST, raw=b"\x01\x02garbage")
        self.assertEqual(got["replies"], [])
        q = self.lab.emu("a").state()["queries"][-1]
        self.assertEqual((q["len"], q["answered_by"]), (9, []))
        self.assertIn("error", q)


class AddressingTests(EmulatorTestCase):

    def test_who_answers_which_destination(self):
        a_ips = {a["ip"] for a in self.config["a"]["adapters"]}
        cases = [(A_BCAST, a_ips),                 # directed broadcast: every adapter
                 ("10.231.1.12", {"10.231.1.12"}),  # an adapter's own address: that one only
                 ("10.231.1.250", set()),           # the emulator's own address: nobody
                 ("10.231.1.99", set())]            # nobody there at all
        for dst, expected in cases:
            with self.subTest(dst=dst):
                self.assertEqual(set(replies_by_src(self.query(dst, wait=0.4))), expected)

    def test_query_log_records_destination_and_sender(self):
        self.query(A_BCAST)
        q = self.lab.emu("a").state()["queries"]
        self.assertEqual(len(q), 1)
        self.assertEqual((q[0]["dst"], q[0]["src"][0], q[0]["len"]), (A_BCAST, "10.231.1.1", 71))
        self.assertEqual(q[0]["services"], ["host-config", "network-scan"])
        self.assertEqual(sorted(q[0]["answered_by"]), sorted(a["mac"] for a in self.config["a"]["adapters"]))

    def test_adapter_addresses_are_on_the_interface_and_answer_ping(self):
        for a in self.config["a"]["adapters"]:
            with self.subTest(ip=a["ip"]):
                self.assertTrue(self.lab.probe("host", "ping", a["ip"])["reply"])
        self.assertFalse(self.lab.probe("host", "ping", "10.231.1.99", "--wait", "0.5")["reply"])


class FaultTests(EmulatorTestCase):
    MAC = "0004001a2b3c"
    IP = "10.231.1.12"

    def faulty(self, **faults):
        self.lab.emu("a").load(fleet.with_faults(fleet.standard()["a"], self.MAC, **faults))

    def test_delay_silence_and_duplicates(self):
        cases = [
            ({"delay_ms": 300}, 1, 0.25),
            ({"delay_ms": 100, "jitter_ms": 200}, 1, 0.08),
            ({"silent": True}, 0, None),
            ({"duplicates": 3, "duplicate_gap_ms": 10}, 4, 0.0),
        ]
        for faults, count, min_t in cases:
            with self.subTest(faults=faults):
                self.faulty(**faults)
                got = [r for r in self.query(self.IP, wait=0.8)["replies"]]
                self.assertEqual(len(got), count)
                self.assertEqual(len({r["data"] for r in got}), min(count, 1))
                if min_t is not None and got:
                    self.assertGreaterEqual(got[0]["t"], min_t)

    def test_malformed_replies_are_what_they_claim(self):
        good = replies_by_src(self.query(self.IP))[self.IP]

        def not_dns(d):
            try:
                dns.message.from_wire(d)
                return False
            except Exception:
                return True

        cases = {
            "empty": lambda d: d == b"",
            "truncated": lambda d: 12 < len(d) < len(good) and good.startswith(d) and not_dns(d),
            "oversized": lambda d: len(d) > 8192 and dns.message.from_wire(d) is not None,
            "bad_pointer": lambda d: d[12] & 0xC0 and (((d[12] & 0x3F) << 8) | d[13]) >= len(d) and not_dns(d),
            "self_pointer": lambda d: d[12:14] == b"\xc0\x0c" and not_dns(d),
            "pointer_loop": lambda d: d[12:16] == b"\xc0\x0e\xc0\x0c" and not_dns(d),
            "label_past_end": lambda d: d[12] > len(d) - 13 and not_dns(d),
            "rdlength_past_end": lambda d: not_dns(d) and b"_host-config" in d,
            "txt_length_past_end": lambda d: not_dns(d) and b"_host-config" in d,
            "garbage": lambda d: len(d) == 200,
        }
        for kind, check in cases.items():
            with self.subTest(kind=kind):
                self.faulty(malformed=kind)
                got = self.query(self.IP)["replies"]
                self.assertEqual(len(got), 1)
                self.assertTrue(check(bytes.fromhex(got[0]["data"])), got[0]["data"][:200])

    def test_malformed_then_valid(self):
        self.faulty(malformed=["oversized", "empty"], malformed_then_valid=True, valid_after_ms=50)
        got = self.query(self.IP)["replies"]
        sizes = [len(r["data"]) // 2 for r in got]
        self.assertEqual(len(sizes), 3)
        self.assertGreater(sizes[0], 8192)
        self.assertEqual(sizes[1], 0)
        self.assertEqual(oracle.decode_reply(bytes.fromhex(got[2]["data"])),
                         oracle.reply_lines(*[self.lab.emu("a").adapter(self.MAC)[k] for k in ("txt_host", "txt_scan")]))

    @measures_time
    def test_burst_of_1000_adapters_reaches_a_reader(self):
        emu = self.lab.emu("r")
        emu.load(fleet.many(1000, "172.31.228.0/22", spread_ms=100))
        got = self.query("172.31.231.255", wait=1.5)["replies"]
        self.assertEqual(len(got), 1000)
        self.assertEqual(len({r["src"][0] for r in got}), 1000)
        self.assertGreater(got[-1]["t"] - got[0]["t"], 0.08)
        self.assertEqual(len(emu.state()["addresses"]), 1000)


    def test_a_flooding_host_sends_what_it_claims(self):
        flooder = "10.231.1.77"

        def junk(size):
            return lambda d: len(d) == size and oracle.decode_reply(d) == []
        cases = [  # (flood_bytes, flood_ms, what each datagram must be)
            (1, 0, junk(1)),
            (11, 0, junk(11)),
            (40, 0, lambda d: junk(40)(d) and dns.message.from_wire(d).answer[0].rdtype == dns.rdatatype.A),
            (0, 0, lambda d: oracle.decode_reply(d)[0].startswith("MACUAA ")),
            (40, 400, junk(40)),
        ]
        for flood_bytes, flood_ms, check in cases:
            with self.subTest(flood_bytes=flood_bytes, flood_ms=flood_ms):
                a = fleet.standard()["a"]
                a["adapters"].append(fleet.adapter("0004dd000000", flooder, "255.255.255.0", faults={
                    "flood": 300, "flood_bytes": flood_bytes, "flood_ms": flood_ms}))
                self.lab.emu("a").load(a)
                got = self.query(A_BCAST, wait=1.0)["replies"]
                flood = [r for r in got if r["src"][0] == flooder]
                self.assertEqual(len(flood), 300)
                self.assertEqual(self.lab.emu("a").adapter("0004dd000000")["flood_sent"], 300)
                datagrams = [bytes.fromhex(r["data"]) for r in flood]
                self.assertTrue(all(check(d) for d in datagrams))
                if flood_bytes == 0:   # a MACUAA of its own each
                    self.assertEqual(len({oracle.decode_reply(d)[0] for d in datagrams}), 300)
                if flood_ms:  # spread out: the last leaves near the end of the spread
                    self.assertGreater(flood[-1]["t"] - flood[0]["t"], 0.3)
                # The adapters of the subnet still answer beside it.
                self.assertEqual({r["src"][0] for r in got} - {flooder}, {x["ip"] for x in fleet.standard()["a"]["adapters"]})


class ConfigurationTests(EmulatorTestCase):
    MAC = "0004001a2b3c"
    IP = "10.231.1.12"

    def ncf(self, payload, mac=None, dst=A_BCAST, wait=1.0):
        return self.lab.probe("host", "ncf", dst, "--mac", mac or self.MAC, "--ip", self.IP,
                              "--payload", payload, "--wait", wait)

    def ping(self, ip):
        return self.lab.probe("host", "ping", ip, "--wait", "0.5")["reply"]

    def test_commands_and_statuses(self):
        static = "IPADDRESS 10.231.1.70\nIPGATEWAY 10.231.1.1\nIPNETMASK 255.255.255.0\n"
        # faults, payload, status in the reply (None: no reply), address afterwards
        cases = [
            ({}, static, 0, "10.231.1.70"),
            ({}, "IPDHCPENABLE 1\n", 0, "10.231.1.100"),
            ({"config_status": 1}, static, 1, self.IP),
            ({"config_status": 0xFFFF}, static, 0xFFFF, self.IP),
            ({"config_silent": True}, static, None, self.IP),
            ({}, "IPADDRESS not-an-address\nIPGATEWAY \nIPNETMASK \n", 2, self.IP),
            ({"config_reply_mac": "0004001a2b3d"}, "IPDHCPENABLE 1\n", 0, "10.231.1.100"),
        ]
        for faults, payload, status, ip_after in cases:
            with self.subTest(faults=faults, payload=payload):
                self.setUp()
                emu = self.lab.emu("a")
                emu.load(fleet.with_faults(fleet.standard()["a"], self.MAC, **faults))
                result = self.ncf(payload)
                if status is None:
                    self.assertEqual(result["replies"], [])
                else:
                    self.assertEqual(len(result["replies"]), 1)
                    reply = bytes.fromhex(result["replies"][0]["data"])
                    self.assertEqual(reply[:4], b"NCF1")
                    self.assertEqual(reply[6:12].hex(),
                                     oracle.mac_to_wire_text(faults.get("config_reply_mac") or self.MAC))
                    self.assertEqual(struct.unpack(">H", reply[26:28])[0], status)
                    self.assertEqual(result["replies"][0]["src"], [self.IP, 9580])
                a = emu.adapter(self.MAC)
                self.assertEqual(a["ip"], ip_after)
                log = emu.state()["config_log"][-1]
                self.assertEqual((log["mac"], log["payload"], log["payload_length_ok"]), (self.MAC, payload, True))
                self.assertEqual(self.ping(ip_after), True)
                if ip_after != self.IP:
                    self.assertFalse(self.ping(self.IP), "old address still answers")
                    self.assertIn(f"IPADDRESS {ip_after}", a["txt_host"])
                    self.assertEqual(a["dhcp"], payload.startswith("IPDHCPENABLE"))
                    if not a["dhcp"]:
                        self.assertEqual((a["gateway"], a["mask"]), ("10.231.1.1", "255.255.255.0"))

    def test_packet_for_another_mac_is_ignored(self):
        result = self.ncf("IPDHCPENABLE 1\n", mac="0004deadbeef")
        self.assertEqual(result["replies"], [])
        log = self.lab.emu("a").state()["config_log"][-1]
        self.assertIsNone(log["mac"])
        self.assertEqual(self.lab.emu("a").adapter(self.MAC)["ip"], self.IP)

    def test_reply_delay(self):
        self.lab.emu("a").load(fleet.with_faults(fleet.standard()["a"], self.MAC, config_delay_ms=400))
        result = self.ncf("IPDHCPENABLE 1\n", wait=1.5)
        self.assertEqual(len(result["replies"]), 1)
        self.assertGreaterEqual(result["replies"][0]["t"], 0.35)

    def test_silence_after_change(self):
        self.lab.emu("a").load(fleet.with_faults(fleet.standard()["a"], self.MAC, silent_after_change=True))
        self.assertIn(self.IP, replies_by_src(self.lab.probe("host", "query", A_BCAST)))
        self.assertEqual(len(self.ncf("IPDHCPENABLE 1\n")["replies"]), 1)
        after = replies_by_src(self.lab.probe("host", "query", A_BCAST))
        self.assertEqual(len(after), 2)
        self.assertNotIn("10.231.1.100", after)


class StateTests(EmulatorTestCase):

    def test_state_file_follows_changes_and_is_always_whole(self):
        emu = self.lab.emu("a")
        stop = threading.Event()
        bad = []

        def reader():
            while not stop.is_set():
                try:
                    with open(emu.info["state"]) as f:
                        json.load(f)
                except ValueError as e:
                    bad.append(str(e))
        t = threading.Thread(target=reader)
        t.start()
        try:
            for i in range(20):
                emu.load(fleet.many(50 + i, "10.231.1.0/24", first_host=20))
        finally:
            stop.set()
            t.join()
        self.assertEqual(bad, [])
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and len(emu.state_file()["adapters"]) != 69:
            time.sleep(0.05)
        self.assertEqual(emu.state_file()["adapters"], emu.state()["adapters"])

    def test_bad_configurations_are_refused_and_the_old_one_stays(self):
        emu = self.lab.emu("a")
        before = emu.state()["adapters"]
        cases = [
            {"adapters": [{"mac": "nothex", "ip": "10.231.1.30", "mask": "255.255.255.0"}]},
            {"adapters": [{"mac": "000400000001", "ip": "10.231.1.30", "mask": "255.255.255.0"},
                          {"mac": "000400000001", "ip": "10.231.1.31", "mask": "255.255.255.0"}]},
            {"adapters": [{"mac": "000400000001", "ip": "10.231.1", "mask": "255.255.255.0"}]},
            {"adapters": [{"mac": "000400000001", "ip": "10.231.1.30", "mask": "255.255.255.0",
                           "faults": {"malformed": "unheard-of"}}]},
            {"adapters": [{"mac": "000400000001", "ip": "10.231.1.30", "mask": "255.255.255.0",
                           "faults": {"flood": 1000000}}]},
        ]
        for config in cases:
            with self.subTest(config=config):
                self.assertIsNotNone(emu.try_load(config))
                self.assertEqual(emu.state()["adapters"], before)

    def test_logs_and_counters_clear(self):
        emu = self.lab.emu("a")
        self.lab.probe("host", "query", A_BCAST)
        self.assertEqual(sum(a["discovery_replies"] for a in emu.state()["adapters"]), 3)
        emu.clear()
        s = emu.state()
        self.assertEqual((s["queries"], sum(a["discovery_replies"] for a in s["adapters"])), ([], 0))
