"""Room in a pass for what can be a reply, shared fairly among the hosts that send it.

A host on subnet A that sees the query floods the port it came from (the emulator's "flood"
fault: 12,000 datagrams at each query), beside 20 adapters of A. Either the flood comes at once,
before the adapters answer 150 ms (300 ms after a burst of noise) or 600 ms after the query,
with the service's time-out of 1000 ms; or it is spread over 3 s, slower than Wine receives, so that more than a pass's 8,192
datagrams reach the pass before the adapters answer after 2.5 s (time-out 3.5 s). At once,
most of the flood never reaches the pass: the system drops what the socket's receive buffer
cannot hold, and that buffer is sized so that Wine, at about 0.1 ms a datagram, reads a full
one well within a time-out.

- datagrams of 1, 11 and 40 bytes that hold no TXT answer (shorter than a header, a header
  cut short, a response header with one A record): every adapter of A and B is found and
  nothing else;
- 12,000 well-formed replies of one port each, every one with a MACUAA of its own, all from
  the host's one address: every adapter is found, and the host adds 64 adapters, no more.

An answer that arrives while a flood's burst still fills the system's receive buffer is lost
by the system before the plug-in can read it, as on any host: the adapters here answer after
the burst (the emulator sends a burst of 12,000 in well under 0.1 s).

Adapters that answer from one shared address, and from addresses outside the subnet that
was searched (another lab subnet's, the link-local block, a vendor's default that several
adapters out of the box share), are found as from their own addresses. The searches run
through the DLL as the service runs them (the local subnets one after another, time-out
1000 ms) and through cvnt.exe (parallel passes and a copy of each query), whose exit status
is 0 in every case.
"""

import json

import fleet
import oracle
from labkit import measures_time
from test_discovery import A, B, DiscoveryTestCase

TIMEOUT_MS = 1000
SEARCH = f"<LocalSubnets>1</LocalSubnets><TIMEOUT>{TIMEOUT_MS}</TIMEOUT>"
FLOOD = 12000
# (the adapters' delay, the flood's spread, the time-out), all in ms
AT_ONCE = [(150, 0, TIMEOUT_MS), (600, 0, TIMEOUT_MS)]
# A burst of tiny datagrams packs the system's receive buffer with several times as many as one of
# replies does, and Wine, at about 0.1 ms a datagram, may still be draining it 150 ms after the
# query: an answer then is dropped by the system before the plug-in can see it. After a burst of
# such noise the adapters answer at 300 ms.
NOISE_AT_ONCE = [(300, 0, TIMEOUT_MS), (600, 0, TIMEOUT_MS)]
SPREAD = (2500, 3000, 3500)
FLOODER_MAC = "0004dd000000"   # its flood's MACUAA values are 0004dd000000, 0004dd000001, ...
FLOODER_IP = "10.231.1.77"
PER_SENDER = 64                # adapters one sending address may add to a pass
ADAPTERS = 20


def answering(delay_ms, count=ADAPTERS):
    """`count` one-port adapters of subnet A, each answering `delay_ms` after the query."""
    config = fleet.many(count, "10.231.1.0/24", first_host=100)
    for adapter in config["adapters"]:
        adapter.setdefault("faults", {})["delay_ms"] = delay_ms
    return config


def flooder(flood_bytes, flood_ms=0):
    return fleet.adapter(FLOODER_MAC, FLOODER_IP, "255.255.255.0",
                         faults={"flood": FLOOD, "flood_bytes": flood_bytes, "flood_ms": flood_ms})


def search_text(timeout_ms):
    return f"<LocalSubnets>1</LocalSubnets><TIMEOUT>{timeout_ms}</TIMEOUT>"


def is_flood_record(record):
    return oracle.get_tag_value(record, "MACUAA")[1].startswith(FLOODER_MAC[:6])


# The adapters' answers at 150 ms arrive as the system's receive buffer drains the flood's burst;
# with the cores crowded by labs side by side, Wine reads it slower than the answers come, and
# the system drops them before the plug-in can read them: these run alone.
@measures_time
class FairShareTests(DiscoveryTestCase):

    def search(self, text=SEARCH):
        for emu in self.lab.emulators.values():
            emu.clear()
        return self.discover(text)

    def flood_sent(self):
        return self.lab.emu("a").adapter(FLOODER_MAC)["flood_sent"]

    def adapter_macs(self):
        """The adapters of subnet A, without the flooding host."""
        return {x["mac"] for x in self.adapters("a") if x["mac"] != FLOODER_MAC}

    def test_a_flood_of_datagrams_without_an_answer_hides_no_adapter(self):
        for flood_bytes in (1, 11, 40):
            for delay_ms, flood_ms, timeout_ms in NOISE_AT_ONCE + [SPREAD]:
                with self.subTest(flood_bytes=flood_bytes, delay_ms=delay_ms, flood_ms=flood_ms):
                    a = answering(delay_ms)
                    a["adapters"].append(flooder(flood_bytes, flood_ms))
                    self.load({"a": a})
                    run = self.search(search_text(timeout_ms))
                    # One pass of A, one query: one flood, sent whole.
                    self.assertEqual(self.flood_sent(), FLOOD)
                    self.assertEqual(self.records(run), self.expected(("a", A, self.adapter_macs()), ("b", B, None)))

    def test_a_flood_of_replies_from_one_address_adds_at_most_its_share_of_adapters(self):
        for delay_ms, flood_ms, timeout_ms in AT_ONCE + [SPREAD]:
            with self.subTest(delay_ms=delay_ms, flood_ms=flood_ms):
                a = answering(delay_ms)
                a["adapters"].append(flooder(0, flood_ms))
                self.load({"a": a})
                run = self.search(search_text(timeout_ms))
                self.assertEqual(self.flood_sent(), FLOOD)
                records = self.records(run)
                flooded = [r for r in records if is_flood_record(r)]
                self.assertEqual(len(flooded), PER_SENDER)
                # Each is a record of the flood as the host sent it, in pass A.
                for r in flooded:
                    self.assertIn(f"<IPADDRESS>{FLOODER_IP}</IPADDRESS>", r)
                    self.assertTrue(r.endswith(f"<SUBNETADDRESS>{A[0]}</SUBNETADDRESS>"
                                               f"<BROADCASTADDRESS>{A[1]}</BROADCASTADDRESS>"), r)
                others = [r for r in records if not is_flood_record(r)]
                want = self.expected(("a", A, self.adapter_macs()), ("b", B, None))
                self.assertEqual(others, want)

    def test_adapters_sharing_one_address_are_all_found(self):
        cases = [
            ("alone", None),
            ("beside a host flooding replies from another address", flooder(0)),
        ]
        for why, extra in cases:
            with self.subTest(why):
                a = answering(150)
                for adapter in a["adapters"]:
                    adapter["ip"] = "10.231.1.99"
                if extra:
                    a["adapters"].append(extra)
                self.load({"a": a})
                run = self.search()
                shared = self.adapter_macs()
                self.assertEqual(len(shared), ADAPTERS)
                records = [r for r in self.records(run) if not is_flood_record(r)]
                self.assertEqual(records, self.expected(("a", A, shared), ("b", B, None)))
                self.assertTrue(all("<IPADDRESS>10.231.1.99</IPADDRESS>" in r
                                    for r in records if "<SUBNETADDRESS>10.231.1.0<" in r))

    def test_adapters_answering_from_addresses_outside_the_subnet_are_found(self):
        # (address, mask) on subnet A's wire; the first is shared by three adapters, as a
        # vendor's default address is by adapters out of the box.
        foreign = [("192.168.0.10", "255.255.255.0")] * 3 + [
            ("169.254.7.7", "255.255.0.0"),
            ("10.231.2.77", "255.255.255.0"),   # subnet B's, answering on A
            ("10.99.0.5", "255.0.0.0"),
        ]
        cases = [
            ("alone", None),
            ("beside a host flooding replies", flooder(0)),
            ("beside a host flooding datagrams without an answer", flooder(40)),
        ]
        for why, extra in cases:
            with self.subTest(why):
                a = {"adapters": [fleet.adapter(f"0004cc0000{i:02x}", ip, mask, faults={"delay_ms": 150})
                                  for i, (ip, mask) in enumerate(foreign)]}
                if extra:
                    a["adapters"].append(extra)
                self.load({"a": a})
                run = self.search()
                macs = self.adapter_macs()
                records = [r for r in self.records(run) if not is_flood_record(r)]
                self.assertEqual(records, self.expected(("a", A, macs), ("b", B, None)))
                self.assertEqual(len(records), len(foreign) + 3)

    # --- through cvnt.exe ---

    def cvnt_discover(self):
        self.require_cli()
        for emu in self.lab.emulators.values():
            emu.clear()
        status, out, err, run = self.cvnt("discover", "--json", "--timeout", str(TIMEOUT_MS), timeout=300)
        return status, (json.loads(out) if out.strip() else []), run

    def test_cvnt_finds_every_adapter_beside_a_flood(self):
        # cvnt sends a copy of each query at half the time-out, which brings a second flood at
        # 500 ms: the adapters answer 150 or 300 ms after each query, after its flood's burst.
        cases = [
            ("datagrams without an answer", 40, 150),
            ("datagrams without an answer", 1, 300),
            ("replies of their own", 0, 150),
            ("replies of their own", 0, 300),
        ]
        for why, flood_bytes, delay_ms in cases:
            with self.subTest(why, flood_bytes=flood_bytes, delay_ms=delay_ms):
                a = answering(delay_ms)
                a["adapters"].append(flooder(flood_bytes))
                self.load({"a": a})
                status, records, run = self.cvnt_discover()
                self.assertEqual(status, 0, run)
                # cvnt asks each subnet twice: the flood came at each query.
                self.assertEqual(self.flood_sent(), 2 * FLOOD, run)
                macs = {r["MACUAA"] for r in records}
                flooded = {m for m in macs if m.startswith(FLOODER_MAC[:6])}
                want = {x["mac"] for e in ("a", "b") for x in self.adapters(e) if x["mac"] != FLOODER_MAC}
                self.assertEqual(macs - flooded, want, run)
                self.assertEqual(len(flooded), 0 if flood_bytes else PER_SENDER, run)
