"""Discovery through the plug-in under Wine, checked against the emulators.

Expected records are computed by the oracle from the TXT strings that each emulator reports it
sent, with the subnet and target address of the pass that must have found the adapter.
"""

import fleet
import oracle
from labkit import LabTestCase, measures_time

A = ("10.231.1.0", "10.231.1.255")
B = ("10.231.2.0", "10.231.2.255")
R = ("172.31.228.0", "172.31.231.255")
R_ENTRY = "172.31.228.0:255.255.252.0;"
T = 400  # ms, the time-out of most runs here


def timeout(ms=T):
    return f"<TIMEOUT>{ms}</TIMEOUT>"


class DiscoveryTestCase(LabTestCase):
    def setUp(self):
        self.load({})

    def load(self, overrides):
        """Loads the standard fleet, with the given emulator configurations replacing parts."""
        self.config = fleet.standard()
        self.config.update(overrides)
        for name, emu in self.lab.emulators.items():
            emu.load(self.config[name])
            emu.clear()
        self.state = {name: emu.state() for name, emu in self.lab.emulators.items()}

    def adapters(self, emu):
        return self.state[emu]["adapters"]

    def expected(self, *groups):
        """groups: (emulator, (subnet, target), macs or None for all), in pass order."""
        records = []
        for emu, (subnet, target), macs in groups:
            for a in self.adapters(emu):
                if macs is None or a["mac"] in macs:
                    records += oracle.expected_records(a, subnet, target)
        return oracle.table(records)

    def discover(self, *texts, flt=""):
        ops = ["init"]
        for t in texts:
            ops += ["discover", t]
        run = self.host_ok(*ops, "enumerate", flt)
        for r in run.of("discover"):
            self.assertEqual(r.code, 0, run.describe())
        self.assertEqual(run.of("enumerate")[0].code, 0, run.describe())
        return run

    def records(self, run, index=-1):
        return run.of("enumerate")[index].records

    def queries(self, emu):
        return self.lab.emu(emu).state()["queries"]


class LocalSubnetTests(DiscoveryTestCase):

    def test_default_text_finds_every_adapter_of_both_local_subnets(self):
        # The first Discover only sets the time-out, which the default text then uses.
        run = self.discover("<TIMEOUT>500</TIMEOUT>", "")
        self.assertEqual(self.records(run), self.expected(("a", A, None), ("b", B, None)))
        qa, qb, qr = self.queries("a"), self.queries("b"), self.queries("r")
        self.assertEqual([q["dst"] for q in qa], [A[1]])
        self.assertEqual([q["dst"] for q in qb], [B[1]])
        self.assertEqual(qr, [])
        # Ascending order of the target, one pass of the time-out each.
        self.assertGreaterEqual(qb[0]["t"] - qa[0]["t"], 0.8 * 0.5)
        for q in qa + qb:
            self.assertEqual((q["len"], q["services"]), (71, ["host-config", "network-scan"]))

    def test_record_layout(self):
        """One adapter written out by hand: port elements, common elements, subnet, target."""
        run = self.discover(timeout() + "<LocalSubnets>1</LocalSubnets>", flt="<MACUAA>000400a112c3</MACUAA>")
        common = ("<MACUAA>000400a112c3</MACUAA><IPADDRESS>10.231.1.11</IPADDRESS>"
                  "<IPNETMASK>255.255.255.0</IPNETMASK><IPGATEWAY>10.231.1.254</IPGATEWAY>"
                  "<MODEL>Net Adapter 3</MODEL><FIRMWARE>5.12</FIRMWARE><SERIAL>NA3-0001</SERIAL>"
                  "<URL>http://10.231.1.11/?page=status</URL><LOCATION>Room 12</LOCATION>"
                  "<SUBNETADDRESS>10.231.1.0</SUBNETADDRESS><BROADCASTADDRESS>10.231.1.255</BROADCASTADDRESS>")
        self.assertEqual(self.records(run), [
            "<PORTNAME>LPT1</PORTNAME><ADAPTERPORT>1</ADAPTERPORT><PORTSTATUS>Ready to print</PORTSTATUS>" + common,
            "<PORTNAME>LPT2</PORTNAME><ADAPTERPORT>2</ADAPTERPORT><PORTSTATUS>Paper out</PORTSTATUS>" + common,
        ])

    def test_one_record_per_port_in_key_order(self):
        run = self.discover(timeout() + "<LocalSubnets>1</LocalSubnets>")
        keys = [oracle.record_key(r) for r in self.records(run)]
        self.assertEqual(keys, sorted(keys, key=str.encode))
        ports = {}
        for k in keys:
            mac, port = k.split("__")
            ports.setdefault(mac, []).append(port)
        self.assertEqual(ports, {a["mac"]: sorted(a["ports"]) for e in ("a", "b") for a in self.config[e]["adapters"]})

    def test_adapter_answering_on_two_subnets_keeps_the_later_pass(self):
        # The twin on B has port 1 only: port 1 comes from B's pass, port 2 stays from A's.
        twin = fleet.adapter("000400a112c3", "10.231.2.40", "255.255.255.0", "10.231.2.254")
        b = fleet.standard()["b"]
        b["adapters"].append(twin)
        self.load({"b": b})
        run = self.discover(timeout() + "<LocalSubnets>1</LocalSubnets>")
        self.assertEqual(self.records(run), self.expected(("a", A, None), ("b", B, None)))
        twin_records = {oracle.record_key(r): r for r in self.records(run) if "<MACUAA>000400a112c3</MACUAA>" in r}
        self.assertEqual(sorted(twin_records), ["000400a112c3__1", "000400a112c3__2"])
        self.assertIn("<IPADDRESS>10.231.2.40</IPADDRESS>", twin_records["000400a112c3__1"])
        self.assertTrue(twin_records["000400a112c3__1"].endswith(
            "<SUBNETADDRESS>10.231.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.231.2.255</BROADCASTADDRESS>"))
        self.assertTrue(twin_records["000400a112c3__2"].endswith(
            "<SUBNETADDRESS>10.231.1.0</SUBNETADDRESS><BROADCASTADDRESS>10.231.1.255</BROADCASTADDRESS>"))

    def test_second_run_that_finds_nothing_leaves_enumerate_empty(self):
        run = self.host_ok("init", "discover", timeout() + "<LocalSubnets>1</LocalSubnets>", "enumerate", "",
                           "discover", "<LocalSubnets>0</LocalSubnets>", "enumerate", "")
        first, second = run.of("enumerate")
        self.assertEqual(len(first.records), 9)
        self.assertEqual((second.code, second.needed, second.records), (0, 0, []))

    def test_records_survive_until_uninitialize(self):
        text = timeout() + "<LocalSubnets>1</LocalSubnets>"
        run = self.host_ok("init", "discover", text, "enumerate", "", "enumerate", "",
                           "uninit", "init", "enumerate", "")
        first, again, after = run.of("enumerate")
        self.assertEqual(first.records, self.expected(("a", A, None), ("b", B, None)))
        self.assertEqual(again.records, first.records)
        self.assertEqual(first.needed, sum(len(r) + 1 for r in first.records))
        self.assertEqual((after.needed, after.records), (0, []))


class FilterTests(DiscoveryTestCase):

    def test_filters(self):
        cases = [
            ("", "every record"),
            ("<MACUAA>00040055aa01</MACUAA>", "one adapter, ports in order"),
            ("<IPADDRESS>10.231.9.9</IPADDRESS>", "no adapter has it"),
            ("<NOSUCHTAG></NOSUCHTAG>", "empty value of an absent tag: all"),
            ("<MACUAA>00040055aa01</MACUAA><IPADDRESS>10.231.1.11</IPADDRESS>", "one of two met: none"),
            ("<ADAPTERPORT>2</ADAPTERPORT>", "second ports"),
            ("<MACUAA>0004001a2b3c</MACUAA><MACUAA>000400b20001</MACUAA>", "first value counts twice"),
            ("just text", "no element: all"),
            ("<PORTNAME>COM1</PORTNAME><SUBNETADDRESS>10.231.1.0</SUBNETADDRESS>", "two conditions met"),
            ("<macuaa>0004001a2b3c</macuaa>", "names are case-sensitive: absent tag, value not empty"),
        ]
        ops = ["init", "discover", timeout() + "<LocalSubnets>1</LocalSubnets>"]
        for flt, _ in cases:
            ops += ["enumerate", flt]
        run = self.host_ok(*ops)
        everything = self.expected(("a", A, None), ("b", B, None))
        for (flt, why), result in zip(cases, run.of("enumerate")):
            with self.subTest(filter=flt, why=why):
                want = [r for r in everything if oracle.matches_filter(r, flt)]
                self.assertEqual(result.code, 0)
                self.assertEqual(result.records, want)
                self.assertEqual(result.needed, sum(len(r) + 1 for r in want))
        # The table above must itself select something different in each row.
        counts = [len([r for r in everything if oracle.matches_filter(r, f)]) for f, _ in cases]
        self.assertEqual(counts, [9, 3, 0, 9, 0, 3, 1, 9, 1, 0])


class RemoteSubnetTests(DiscoveryTestCase):

    def test_remote_entries(self):
        r1, r2, r3 = (a["mac"] for a in self.config["r"]["adapters"])
        local = [("a", A, None), ("b", B, None)]
        # parameter text (after the time-out), expected (emulator, pass, macs), destinations per emulator
        cases = [
            ("directed broadcast",
             f"<RemoteSubnets>{R_ENTRY}</RemoteSubnets>",
             [("r", R, None)], {"r": [R[1]]}),
            ("unicast to single hosts",
             "<UNICAST>1</UNICAST><RemoteSubnets>172.31.229.40:255.255.252.0;172.31.228.11:255.255.252.0;</RemoteSubnets>",
             [("r", (R[0], "172.31.228.11"), {r1}), ("r", (R[0], "172.31.229.40"), {r3})],
             {"r": ["172.31.228.11", "172.31.229.40"]}),
            ("host mask without UNICAST",
             "<RemoteSubnets>172.31.228.12:255.255.255.255;</RemoteSubnets>",
             [("r", ("172.31.228.12", "172.31.228.12"), {r2})], {"r": ["172.31.228.12"]}),
            ("empty mask means a host",
             "<RemoteSubnets>172.31.228.12:;</RemoteSubnets>",
             [("r", ("172.31.228.12", "172.31.228.12"), {r2})], {"r": ["172.31.228.12"]}),
            ("no final semicolon adds nothing",
             "<RemoteSubnets>172.31.228.0:255.255.252.0</RemoteSubnets>",
             [], {"r": []}),
            ("text after the last semicolon is ignored",
             "<RemoteSubnets>172.31.228.11:255.255.255.255;172.31.228.0:255.255.252.0</RemoteSubnets>",
             [("r", ("172.31.228.11", "172.31.228.11"), {r1})], {"r": ["172.31.228.11"]}),
            ("UNICAST alone runs no pass",
             "<UNICAST>1</UNICAST>",
             [], {"a": [], "b": [], "r": []}),
            ("a remote entry naming a local subnet is searched once",
             "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>",
             local, {"a": [A[1]], "b": [B[1]], "r": []}),
            ("local and remote, in ascending order of the target",
             f"<LocalSubnets>1</LocalSubnets><RemoteSubnets>{R_ENTRY}</RemoteSubnets>",
             local + [("r", R, None)], {"a": [A[1]], "b": [B[1]], "r": [R[1]]}),
            ("LocalSubnets other than 1 searches no local subnet",
             "<LocalSubnets>yes</LocalSubnets>",
             [], {"a": [], "b": []}),
        ]
        for why, text, groups, dsts in cases:
            with self.subTest(why):
                for emu in self.lab.emulators.values():
                    emu.clear()
                run = self.discover(timeout() + text)
                self.assertEqual(self.records(run), self.expected(*groups), run.describe())
                for emu, want in dsts.items():
                    self.assertEqual([q["dst"] for q in self.queries(emu)], want, emu)
                order = sorted((q["t"], q["dst"]) for e in self.lab.emulators for q in self.queries(e))
                targets = [d for _, d in order]
                self.assertEqual(targets, sorted(targets, key=lambda d: tuple(map(int, d.split(".")))))


@measures_time
class TimeoutTests(DiscoveryTestCase):
    SLACK_MS = 900  # Wine start of the passes and a loaded machine; far below one time-out step

    def assertTookPasses(self, result, passes, timeout_ms, why=""):
        low, high = 0.8 * passes * timeout_ms, passes * timeout_ms + self.SLACK_MS
        self.assertTrue(low <= result.ms <= high,
                        f"{why}: {result.ms} ms for {passes} passes of {timeout_ms} ms "
                        f"(expected {low:.0f}..{high:.0f})")

    def test_run_over_n_targets_takes_n_times_the_timeout(self):
        hosts = ["172.31.228.11", "172.31.228.12", "172.31.229.40", "172.31.230.7", "172.31.230.8"]
        entries = "".join(f"{h}:255.255.252.0;" for h in hosts)
        run = self.discover(f"<TIMEOUT>{T}</TIMEOUT><UNICAST>1</UNICAST><RemoteSubnets>{entries}</RemoteSubnets>")
        self.assertTookPasses(run.of("discover")[0], len(hosts), T)
        q = self.queries("r")
        self.assertEqual([x["dst"] for x in q], hosts[:3])  # the last two have no adapter behind them
        for earlier, later in zip(q, q[1:]):
            self.assertGreaterEqual(later["t"] - earlier["t"], 0.8 * T / 1000)

    def test_timeout_stays_in_force_and_only_numbers_change_it(self):
        local = "<LocalSubnets>1</LocalSubnets>"
        # (operations, the time-out the Discover must use); two local subnets: two passes each
        steps = [
            (["discover", "<TIMEOUT>250</TIMEOUT>" + local], 250),
            (["discover", ""], 250),
            (["discover", local], 250),
            (["discover", "<TIMEOUT>0</TIMEOUT>" + local], 250),
            (["discover", "<TIMEOUT></TIMEOUT>" + local], 250),
            (["discover", "<TIMEOUT>soon</TIMEOUT>" + local], 250),
            (["discover", "<TIMEOUT>-300</TIMEOUT>" + local], 250),
            (["discover", "<TIMEOUT> 1000ms</TIMEOUT>" + local], 1000),
            (["discover", ""], 1000),
            (["uninit", "init", "discover", local], 1000),
            (["discover", "<TIMEOUT>+250</TIMEOUT>" + local], 250),
        ]
        ops = ["init"]
        for step_ops, _ in steps:
            ops += step_ops
        run = self.host_ok(*ops)
        discovers = run.of("discover")
        self.assertEqual(len(discovers), len(steps))
        for (step_ops, t), result in zip(steps, discovers):
            with self.subTest(step=step_ops):
                self.assertEqual(result.code, 0)
                self.assertTookPasses(result, 2, t, repr(step_ops))

    def test_slow_replies_miss_the_pass_and_quick_ones_make_it(self):
        a = fleet.with_faults(fleet.standard()["a"], "000400a112c3", delay_ms=3 * T)
        a = fleet.with_faults(a, "0004001a2b3c", delay_ms=T // 4, jitter_ms=T // 4)
        self.load({"a": a})
        run = self.discover(timeout() + "<RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>")
        self.assertEqual(self.records(run), self.expected(("a", A, {"0004001a2b3c", "00040055aa01"})))


class RepeatedQuestionTests(DiscoveryTestCase):
    """Adapters whose replies repeat the query's questions before the answers (RFC 6762, 6.7)."""
    TEXT = "<TIMEOUT>600</TIMEOUT><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>"

    def fleet_a(self, echo):
        a = fleet.standard()["a"]
        # One of them starts with a PTR record, so that its TXT owners are pointers to a name
        # that itself ends in a pointer, here into the repeated question.
        a["adapters"][2].setdefault("faults", {})["ptr_first"] = True
        for adapter in a["adapters"]:
            adapter.setdefault("faults", {})["echo_question"] = echo
        return a

    def test_adapters_repeating_the_question_give_the_records_they_give_without(self):
        self.load({"a": self.fleet_a(False)})
        plain = self.records(self.discover(self.TEXT))
        self.assertEqual(plain, self.expected(("a", A, None)))

        self.load({"a": self.fleet_a(True)})
        for adapter in self.adapters("a"):
            reply = self.lab.probe("host", "query", adapter["ip"])["replies"]
            self.assertEqual(len(reply), 1)
            wire = bytes.fromhex(reply[0]["data"])
            self.assertEqual(wire[4:6], b"\x00\x02", "the emulator repeats both questions")
        self.lab.emu("a").clear()
        echoed = self.records(self.discover(self.TEXT))
        self.assertEqual(echoed, plain)
        self.assertEqual(sum(a["discovery_replies"] for a in self.lab.emu("a").state()["adapters"]), 3)


class RobustnessTests(DiscoveryTestCase):
    GOOD = {"0004001a2b3c", "00040055aa01"}
    BAD = "000400a112c3"
    TEXT = "<TIMEOUT>600</TIMEOUT><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>"

    def with_bad(self, **faults):
        a = fleet.with_faults(fleet.standard()["a"], self.BAD, **faults)
        for mac in self.GOOD:
            a = fleet.with_faults(a, mac, delay_ms=80)   # the valid replies come after the bad one
        self.load({"a": a})

    def test_broken_datagram_before_valid_replies_loses_none(self):
        # Datagrams the plug-in must drop whole: they yield no record of their sender.
        dropped = {"oversized", "empty", "garbage", "bad_pointer", "self_pointer", "pointer_loop",
                   "label_past_end"}
        kinds = ["oversized", "empty", "truncated", "bad_pointer", "self_pointer", "pointer_loop",
                 "label_past_end", "rdlength_past_end", "txt_length_past_end", "garbage"]
        for kind in kinds + [kinds]:
            with self.subTest(kind=kind):
                self.with_bad(malformed=kind)
                run = self.discover(self.TEXT)
                records = self.records(run)
                good = self.expected(("a", A, self.GOOD))
                others = [r for r in records if r not in good]
                self.assertEqual([r for r in good if r not in records], [], "valid replies lost")
                if isinstance(kind, str) and kind in dropped:
                    self.assertEqual(others, [])
                for r in others:
                    self.assertIn(f"<MACUAA>{self.BAD}</MACUAA>", r)
                self.assertEqual(self.lab.emu("a").adapter(self.BAD)["malformed_sent"],
                                 len(kind) if isinstance(kind, list) else 1)

    def test_sender_of_an_oversized_datagram_is_found_by_its_next_reply(self):
        self.with_bad(malformed="oversized", malformed_then_valid=True, valid_after_ms=40)
        run = self.discover(self.TEXT)
        self.assertEqual(self.records(run), self.expected(("a", A, None)))

    def test_duplicates_jitter_and_silence(self):
        a = fleet.with_faults(fleet.standard()["a"], "000400a112c3", duplicates=3, duplicate_gap_ms=20)
        a = fleet.with_faults(a, "0004001a2b3c", jitter_ms=150)
        a = fleet.with_faults(a, "00040055aa01", silent=True)
        self.load({"a": a})
        run = self.discover(self.TEXT)
        self.assertEqual(self.records(run), self.expected(("a", A, {"000400a112c3", "0004001a2b3c"})))
        self.assertEqual(self.lab.emu("a").adapter("000400a112c3")["discovery_replies"], 4)

    def test_adapters_answering_one_service_only(self):
        a = fleet.standard()["a"]
        a["adapters"][0]["services"] = ["host-config"]
        a["adapters"][1]["services"] = ["network-scan"]   # no port lines there: no record
        a["adapters"][2]["scan"] = [["SLOT", "9 upper"]]  # "SLOT 9 upper": a line of port 9
        self.load({"a": a})
        run = self.discover(self.TEXT)
        want = self.expected(("a", A, None))
        self.assertEqual(self.records(run), want)
        self.assertFalse(any("<MACUAA>0004001a2b3c</MACUAA>" in r for r in want))
        self.assertTrue(any("<ADAPTERPORT>9</ADAPTERPORT>" in r for r in want))

    @measures_time
    def test_burst_of_1000_adapters_is_recorded_whole(self):
        self.load({"r": fleet.many(1000, "172.31.228.0/22", spread_ms=100)})
        run = self.discover(f"<TIMEOUT>1500</TIMEOUT><RemoteSubnets>{R_ENTRY}</RemoteSubnets>")
        self.assertEqual(sum(a["discovery_replies"] for a in self.lab.emu("r").state()["adapters"]), 1000)
        records = self.records(run)
        self.assertEqual(len(records), 1000)
        self.assertEqual(records, self.expected(("r", R, None)))

    def test_passes_leak_no_handles_or_threads(self):
        entry = "<RemoteSubnets>10.231.1.12:255.255.255.255;</RemoteSubnets>"
        quick = "<TIMEOUT>1</TIMEOUT>" + entry
        ops = (["init"] + ["discover", quick] * 20 + ["stats"] + ["discover", quick] * 200
               + ["stats", "discover", timeout() + entry, "enumerate", ""])
        run = self.host_ok(*ops, timeout=600)
        before, after = run.stats
        self.assertGreater(before["handles"], 0, "handle count not available")
        self.assertLessEqual(after["handles"] - before["handles"], 2, run.stats)
        self.assertLessEqual(after["threads"] - before["threads"], 0, run.stats)
        self.assertEqual(self.records(run), self.expected(("a", ("10.231.1.12", "10.231.1.12"), {"0004001a2b3c"})))
        self.assertEqual(self.lab.emu("a").adapter("0004001a2b3c")["discovery_replies"], 221)
