"""Many targets in one time-out, and repeated queries, through the plug-in under Wine.

A group of passes is received on one thread, so hundreds of single hosts take one time-out with
a handful of threads in the process; QUERIES sends each pass's query again within its time-out,
so that an adapter behind a link that loses datagrams still answers one of them.
"""

import ipaddress
import json
import os

import fleet
from labkit import ABSENT_RANGE, AbsentRange, windows_path
from test_discovery import R, DiscoveryTestCase

T = 500  # ms


class ManyTargetTests(DiscoveryTestCase):

    def hosts_text(self, hosts, *elements, timeout_ms=T):
        entries = "".join(f"{h}:255.255.255.255;" for h in hosts)
        return f"<TIMEOUT>{timeout_ms}</TIMEOUT>" + "".join(elements) + f"<RemoteSubnets>{entries}</RemoteSubnets>"

    def test_256_single_hosts_in_one_group_run_on_few_threads(self):
        self.load({"r": fleet.many(256, "172.31.228.0/22")})
        hosts = [a["ip"] for a in self.adapters("r")]
        # The emulator, one Python process, answers 256 unicast queries in well under a second
        # on an idle machine; the long time-out leaves it room on a busy one.
        run = self.host_ok("sample", "init", "stats", "discover",
                           self.hosts_text(hosts, "<PARALLEL>256</PARALLEL>", timeout_ms=4000), "stats", "enumerate", "")
        self.assertEqual(run.of("discover")[0].code, 0, run.describe())
        before, after = run.stats
        # The host's own thread and its sampler, Wine's few, and one receiving thread for the
        # whole group (a thread per pass would be 256 more).
        self.assertGreater(after["peak_threads"], 0, run.stats)
        self.assertLessEqual(after["peak_threads"], 8, run.stats)
        self.assertLessEqual(after["peak_threads"], before["threads"] + 1, run.stats)
        want = self.expected(*(("r", (h, h), {a["mac"]}) for h, a in zip(hosts, self.adapters("r"))))
        self.assertEqual(self.records(run), want)
        # Every host was asked once.
        self.assertEqual(sorted(q["dst"] for q in self.queries("r")), sorted(hosts))

    def test_repeated_queries_find_the_adapters_behind_a_lossy_link(self):
        # Thirty adapters whose link lets one query in three through, each at another phase.
        config = fleet.many(30, "172.31.228.0/22")
        for i, a in enumerate(config["adapters"]):
            a.setdefault("faults", {}).update(hears_every=3, hears_phase=i % 3)
        self.load({"r": config})
        hosts = [a["ip"] for a in self.adapters("r")]
        for queries, found in ((None, 10), (3, 30)):
            with self.subTest(queries=queries):
                self.load({"r": config})  # every adapter counts its queries from 0 again
                element = "" if queries is None else f"<QUERIES>{queries}</QUERIES>"
                run = self.discover(self.hosts_text(hosts, "<PARALLEL>30</PARALLEL>", element))
                macs = {r.split("<MACUAA>")[1].split("<")[0] for r in self.records(run)}
                self.assertEqual(len(macs), found, run.describe())
                # Each adapter that answered is stored once, however many copies it answered.
                self.assertEqual(len(self.records(run)), found)


class SweepTests(DiscoveryTestCase):
    """The remote subnet behind a router that does not pass directed broadcasts (RFC 2644's
    default): a search by its broadcast address finds nobody, one unicast query to every host
    address of the subnet finds every adapter, in one time-out and at a bounded rate."""

    def stop_directed_broadcasts(self, on):
        value = 0 if on else 1
        rc, out, err = self.lab.exec("router", ["sh", "-c",
                                                f"for f in /proc/sys/net/ipv4/conf/*/bc_forwarding; do echo {value} > $f; done;"
                                                # routes already taken keep the old rule until flushed
                                                " ip route flush cache"])
        self.assertEqual(rc, 0, out + err)

    def load_spread_behind_a_closed_router(self):
        """40 adapters spread over the whole remote /22 (not only its first addresses), and the
        router stops directed broadcasts until the test ends."""
        config = fleet.many(40, "172.31.228.0/22", first_host=1)
        for i, a in enumerate(config["adapters"]):
            a["ip"] = str(ipaddress.IPv4Address("172.31.228.0") + 1 + i * 25)
        self.load({"r": config})
        self.stop_directed_broadcasts(True)
        self.addCleanup(self.stop_directed_broadcasts, False)

    def test_a_sweep_finds_every_adapter_where_the_broadcast_finds_none(self):
        self.load_spread_behind_a_closed_router()
        network = ipaddress.IPv4Network("172.31.228.0/22")
        base = f"<TIMEOUT>{T}</TIMEOUT>"
        broadcast = self.discover(base + f"<RemoteSubnets>{network.network_address}:{network.netmask};</RemoteSubnets>")
        self.assertEqual(self.records(broadcast), [])

        self.lab.emu("r").clear()
        entries = "".join(f"{h}:{network.netmask};" for h in network.hosts())
        run = self.discover(base + f"<UNICAST>1</UNICAST><PARALLEL>1024</PARALLEL><RATE>2000</RATE>"
                                   f"<RemoteSubnets>{entries}</RemoteSubnets>")
        want = self.expected(*(("r", (R[0], a["ip"]), {a["mac"]})
                               for a in sorted(self.adapters("r"), key=lambda a: ipaddress.IPv4Address(a["ip"]))))
        self.assertEqual(self.records(run), want)
        # Every host address once (the emulator sees those to its adapters and its own address).
        asked = sorted(q["dst"] for q in self.queries("r"))
        self.assertEqual(asked, sorted([a["ip"] for a in self.adapters("r")] + ["172.31.231.250"]))

    def test_a_sweep_element_finds_what_unicast_entries_find(self):
        self.load_spread_behind_a_closed_router()
        want = self.expected(*(("r", (R[0], a["ip"]), {a["mac"]})
                               for a in sorted(self.adapters("r"), key=lambda a: ipaddress.IPv4Address(a["ip"]))))
        for text in ("<SWEEP>172.31.228.0/22</SWEEP>",
                     # the table's entries and the range's hosts merged in one window
                     "<SWEEP>172.31.228.0/22;!172.31.228.1</SWEEP><UNICAST>1</UNICAST>"
                     "<RemoteSubnets>172.31.228.1:255.255.252.0;</RemoteSubnets>"):
            with self.subTest(text=text):
                self.lab.emu("r").clear()
                run = self.discover(f"<TIMEOUT>{T}</TIMEOUT>" + text)
                self.assertEqual(self.records(run), want)
                asked = sorted(q["dst"] for q in self.queries("r"))
                self.assertEqual(asked, sorted([a["ip"] for a in self.adapters("r")] + ["172.31.231.250"]))

    def test_cvnt_sweeps_a_range_and_the_ranges_of_a_targets_file(self):
        self.require_cli()
        self.load_spread_behind_a_closed_router()
        targets = os.path.join(self.lab.dir, "sweep-targets.txt")
        with open(targets, "w") as f:
            f.write("# the remote subnet, host by host\nsweep 172.31.228.0/22\n")
        want = sorted(a["mac"] for a in self.adapters("r"))
        for options in (["--sweep", "172.31.228.0/22"], ["--targets", windows_path(targets)],
                        ["--local", "off", "--remote", "172.31.228.0/22"]):
            with self.subTest(options=options):
                argv = [self.lab.cli, "--dll", windows_path(self.lab.dll), "discover", "--json", "--timeout",
                        str(T)] + options
                status, out, err = self.lab.wine(argv, timeout=300)
                self.assertEqual(status, 0, f"{argv}\n{out}\n{err}")
                records = json.loads(out) if out.strip() else []
                broadcast = "--remote" in options
                self.assertEqual(sorted(r["MACUAA"] for r in records), [] if broadcast else want, err)
                for r in records:
                    self.assertEqual((r["SUBNETADDRESS"], r["BROADCASTADDRESS"]), (R[0], r["IPADDRESS"]))


class AbsentSweepTests(DiscoveryTestCase):
    """Sweeps of hosts that do not exist, routed into the router and dropped there: every host is
    asked once, and the passes, however many are open at once, share a few sockets and one
    receiving thread. (How long they take is lab/figures.py's business.)"""

    def router_received(self):
        rc, out, err = self.lab.exec("router", ["cat", f"/sys/class/net/rb{self.lab.id}/statistics/rx_packets"])
        self.assertEqual(rc, 0, err)
        return int(out)

    def test_a_sweep_of_absent_hosts_asks_each_once_on_a_few_handles(self):
        self.load({})
        with AbsentRange(self.lab):
            for block, rate in (("10.250.0.0/22", 2000), ("10.250.0.0/20", 8000)):
                with self.subTest(block=block):
                    hosts = ipaddress.IPv4Network(block).num_addresses - 2
                    before_router = self.router_received()
                    run = self.host_ok("sample", "init", "stats", "discover",
                                       f"<TIMEOUT>{T}</TIMEOUT><RATE>{rate}</RATE><SWEEP>{block}</SWEEP>", "stats",
                                       "enumerate", "")
                    self.assertEqual(run.of("discover")[0].code, 0, run.describe())
                    self.assertEqual(self.records(run), [])
                    # Every host once; the router may also see a neighbour's few packets.
                    asked = self.router_received() - before_router
                    self.assertGreaterEqual(asked, hosts)
                    self.assertLessEqual(asked, hosts + 20)
                    before, after = run.stats
                    # One receiving thread for the whole sweep, four shared sockets and the
                    # receiver's own: a socket per pass would be thousands of handles.
                    self.assertLessEqual(after["peak_threads"], before["threads"] + 1, run.stats)
                    self.assertLessEqual(after["peak_handles"], before["handles"] + 32, run.stats)
                    self.assertLessEqual(after["handles"], before["handles"] + 8, run.stats)

    def test_the_absent_range_is_refused_where_a_default_route_could_lead_out(self):
        # The check itself: a default route in the host namespace stops the sweep before it sends.
        rc, out, err = self.lab.exec("host", ["ip", "-4", "route", "add", "default", "via", self.lab.info["router"]["b"]])
        self.assertEqual(rc, 0, err)
        try:
            with self.assertRaises(Exception) as caught:
                with AbsentRange(self.lab):
                    pass
            self.assertIn("default route", str(caught.exception))
        finally:
            self.lab.exec("host", ["ip", "-4", "route", "del", "default"])
        rc, out, err = self.lab.exec("host", ["ip", "-4", "route", "show", ABSENT_RANGE])
        self.assertEqual(out.strip(), "")  # nothing was routed
