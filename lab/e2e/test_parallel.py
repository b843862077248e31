"""Parallel passes (the PARALLEL parameter of Discover) through the plug-in under Wine.

The same fleet is discovered with the passes one after another and in groups. Eight adapters on
the remote subnet are searched both as single hosts and by the subnet's directed broadcast, so
every one of them answers two passes: which record is kept shows in which order the passes were
stored.
"""

import fleet
from labkit import measures_time
from test_discovery import A, B, R, R_ENTRY, DiscoveryTestCase

T = 400  # ms


def dotted_key(address):
    return tuple(int(x) for x in address.split("."))


class ParallelTests(DiscoveryTestCase):

    def setUp(self):
        self.load({"r": fleet.many(8, "172.31.228.0/22")})
        self.hosts = [a["ip"] for a in self.adapters("r")]
        self.entries = R_ENTRY + "".join(f"{h}:255.255.255.255;" for h in self.hosts)

    def text(self, parallel, timeout_ms=T, local=True, entries=None):
        element = "" if parallel is None else f"<PARALLEL>{parallel}</PARALLEL>"
        return (f"<TIMEOUT>{timeout_ms}</TIMEOUT>{element}" + ("<LocalSubnets>1</LocalSubnets>" if local else "")
                + f"<RemoteSubnets>{entries if entries is not None else self.entries}</RemoteSubnets>")

    def all_queries(self):
        return sorted((q["t"], q["dst"]) for e in self.lab.emulators for q in self.queries(e))

    def test_groups_store_what_a_sequential_run_stores(self):
        # The broadcast pass of R has the highest target: it is stored last and its records stay.
        want = self.expected(("a", A, None), ("b", B, None), ("r", R, None))
        targets = sorted([A[1], B[1], R[1]] + self.hosts, key=dotted_key)
        for parallel in (None, "1", "0", "x", "4", "64", "100"):
            with self.subTest(parallel=parallel):
                for emu in self.lab.emulators.values():
                    emu.clear()
                run = self.discover(self.text(parallel))
                self.assertEqual(self.records(run), want, run.describe())
                self.assertEqual(sorted((d for _, d in self.all_queries()), key=dotted_key), targets)

    @measures_time
    def test_sequential_runs_send_one_query_per_time_out(self):
        for parallel in (None, "1"):
            with self.subTest(parallel=parallel):
                for emu in self.lab.emulators.values():
                    emu.clear()
                self.discover(self.text(parallel))
                queries = self.all_queries()
                self.assertEqual([d for _, d in queries], sorted((d for _, d in queries), key=dotted_key))
                # A time-out apart, as the emulator saw them: it stamps a query when it reads it,
                # which a busy machine can delay by a good part of a time-out for one of two.
                for (earlier, _), (later, _) in zip(queries, queries[1:]):
                    self.assertGreaterEqual(later - earlier, 0.5 * T / 1000)

    @measures_time
    def test_four_at_once_over_eight_targets_leave_in_two_groups(self):
        timeout_ms = 800
        for emu in self.lab.emulators.values():
            emu.clear()
        hosts = "".join(f"{h}:255.255.255.255;" for h in self.hosts)
        run = self.discover(self.text(4, timeout_ms, local=False, entries=hosts))
        queries = self.all_queries()
        self.assertEqual(sorted(d for _, d in queries), sorted(self.hosts))
        # The lowest four targets first, the other four one time-out later.
        first, second = queries[:4], queries[4:]
        self.assertEqual(sorted(d for _, d in first), sorted(self.hosts[:4]))
        self.assertEqual(sorted(d for _, d in second), sorted(self.hosts[4:]))
        self.assertLess(first[-1][0] - first[0][0], 0.5 * timeout_ms / 1000)
        self.assertLess(second[-1][0] - second[0][0], 0.5 * timeout_ms / 1000)
        self.assertGreaterEqual(second[0][0] - first[-1][0], 0.8 * timeout_ms / 1000)
        want = self.expected(*(("r", (h, h), {a["mac"]}) for h, a in zip(self.hosts, self.adapters("r"))))
        self.assertEqual(self.records(run), want)
