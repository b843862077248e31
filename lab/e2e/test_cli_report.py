"""cvnt.exe telling why a search found what it found, under Wine in the lab host namespace.

- --verbose: the plug-in's report of the search on standard error, one line for each subnet,
  host or sweep range (a table of runs against the standard fleet: a local subnet, the remote
  subnet behind the router, one host of it, a sweep of a block of it, and a subnet that the
  host namespace has no route to), while standard output holds the JSON of the records alone.
- Without it, an empty result whose queries could not be sent says so in one line with the
  system's text of the code (10051, no route: the host namespace has no default route, so
  nothing of that search leaves the namespace), and a filter whose tag no record carries names
  the tag that the records carry nearest to it (macuaa: MACUAA).

Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

import json

import fleet
from labkit import LabTestCase, windows_path

SUBNET_A = "10.231.1.0/24"
REMOTE_R = "172.31.228.0/22"
# No lab namespace has a route to it, and the host namespace has no default route.
NO_ROUTE = "10.99.0.0/24"
SEARCH = ["--local", "off", "--timeout", "1000", "--queries", "1"]
NO_ROUTE_TEXT = r"error 10051( \([^)\n]+\))?"


class CliReportTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        config = fleet.standard()
        for name, emu in self.lab.emulators.items():
            emu.load(config[name])
            emu.clear()

    def cvnt(self, *args):
        argv = [self.lab.cli, "--dll", windows_path(self.lab.dll)] + list(args)
        status, out, err = self.lab.wine(argv, timeout=300)
        run = f"argv: {argv!r}\nexit: {status}\nstdout:\n{out[-3000:]}\nstderr:\n{err[-3000:]}"
        self.assertEqual(status, 0, run)
        return out, err, run

    def assert_no_route(self, address):
        rc, out, err = self.lab.exec("host", ["ip", "-4", "route", "show", "default"])
        self.assertEqual((rc, out.strip()), (0, ""), f"the lab's host namespace has a default route: {out}{err}")
        rc, out, err = self.lab.exec("host", ["ip", "-4", "route", "get", address])
        self.assertNotEqual(rc, 0, f"the host namespace has a route to {address}: {out}")

    def test_verbose_lines_say_where_each_search_went_and_what_came_back(self):
        self.assert_no_route("10.99.0.255")
        rows = [
            # (what, search options, records expected, lines of standard error in their order)
            ("a local subnet", ["--remote", SUBNET_A], 6,
             [r"search: 1 pass of 1000 ms, 1 query, 3 replies kept, 6 adapter ports",
              r"  subnet 10\.231\.1\.0/24 \(to 10\.231\.1\.255\): 1 query, 3 replies kept, 6 adapter ports"]),
            ("the remote subnet behind the router", ["--remote", REMOTE_R], 4,
             [r"search: 1 pass of 1000 ms, 1 query, 3 replies kept, 4 adapter ports",
              r"  subnet 172\.31\.228\.0/22 \(to 172\.31\.231\.255\): 1 query, 3 replies kept, 4 adapter ports"]),
            ("one host of it", ["--remote", "172.31.228.12"], 2,
             [r"search: 1 pass of 1000 ms, 1 query, 1 reply kept, 2 adapter ports",
              r"  host 172\.31\.228\.12: 1 query, 1 reply kept, 2 adapter ports"]),
            ("a sweep of a block of it, one entry for its hosts", ["--sweep", "172.31.228.8/29"], 3,
             [r"search: 6 passes of 1000 ms, 6 queries, 2 replies kept, 3 adapter ports",
              r"  sweep entry 1, 172\.31\.228\.9 to 172\.31\.228\.14 \(/29\): 6 hosts, 6 queries, 2 replies kept, "
              r"3 adapter ports"]),
            ("a subnet without a route, beside one that answers", ["--remote", NO_ROUTE, "--remote", SUBNET_A], 6,
             [r"search: 2 passes of 1000 ms, 2 queries, 1 failed with " + NO_ROUTE_TEXT +
              r", 3 replies kept, 6 adapter ports",
              r"  subnet 10\.99\.0\.0/24 \(to 10\.99\.0\.255\): 1 query, 1 failed with " + NO_ROUTE_TEXT +
              r", no reply",
              r"  subnet 10\.231\.1\.0/24 \(to 10\.231\.1\.255\): 1 query, 3 replies kept, 6 adapter ports"]),
        ]
        for what, options, records, lines in rows:
            for verbose in ("--verbose", "-v"):
                with self.subTest(what, flag=verbose):
                    out, err, run = self.cvnt("discover", *SEARCH, *options, "--json", verbose)
                    self.assertEqual(len(json.loads(out)), records, run)  # standard output: the JSON alone
                    report = [line for line in err.splitlines() if line.startswith(("search:", "  "))]
                    self.assertEqual(len(report), len(lines), run)
                    for line, pattern in zip(report, lines):
                        self.assertRegex(line, "^" + pattern + "$", run)

    def test_an_empty_result_whose_queries_could_not_leave_says_so_in_one_line(self):
        self.assert_no_route("10.99.0.255")
        for options in (["--queries", "2"], ["--queries", "2", "--csv"]):
            with self.subTest(options=options):
                argv = ["discover", "--local", "off", "--timeout", "500", "--remote", NO_ROUTE] + options
                out, err, run = self.cvnt(*argv)
                lines = [line for line in err.splitlines() if line.startswith("cvnt:")]
                self.assertEqual(len(lines), 1, run)
                self.assertRegex(lines[0], r"^cvnt: 2 of 2 queries could not be sent: error 10051(: .+)?$", run)
        # Nothing of it reached an adapter.
        for emu in self.lab.emulators.values():
            self.assertEqual(emu.state()["queries"], [], emu.name)

    def test_a_filter_tag_that_no_record_carries_names_the_nearest_one(self):
        out, err, run = self.cvnt("list", *SEARCH, "--remote", SUBNET_A, "macuaa=000400a112c3")
        self.assertEqual(out, "", run)
        self.assertIn("No adapter port matched the filter; 6 adapter ports answered the search.", err, run)
        self.assertIn("cvnt: no adapter port carries the tag macuaa; the nearest tag they carry is MACUAA", err, run)
        # The tag as the records carry it finds the adapter.
        out, err, run = self.cvnt("list", *SEARCH, "--remote", SUBNET_A, "MACUAA=000400a112c3", "--json")
        self.assertEqual([r["ADAPTERPORT"] for r in json.loads(out)], ["1", "2"], run)
        self.assertNotIn("nearest tag", err, run)
