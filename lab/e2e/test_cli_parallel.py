"""cvnt.exe discover --parallel under Wine in the lab host namespace.

The same fleet over five targets (subnets A and B, and the three adapters behind the router as
single hosts) searched with --parallel 1 (no PARALLEL element: the service's sequential run),
the default 64, 4 and 64: the same records in the same order, and as many queries each run. The time a run takes is the figure script's business, not
checked here. Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

import json

import fleet
from labkit import LabTestCase

TARGETS = ["10.231.1.0/24", "10.231.2.0/24", "172.31.228.11", "172.31.228.12", "172.31.229.40"]


class CliParallelTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        config = fleet.standard()
        for name, emu in self.lab.emulators.items():
            emu.load(config[name])

    def discover(self, *options):
        args = ["discover", "--json", "--timeout", "500", "--local", "off"]
        for target in TARGETS:
            args += ["--remote", target]
        for emu in self.lab.emulators.values():
            emu.clear()
        status, out, err, run = self.cvnt(*args, *options, timeout=300)
        self.assertEqual(status, 0, run)
        queries = sum(len(emu.state()["queries"]) for emu in self.lab.emulators.values())
        return json.loads(out), queries, run

    def test_same_records_in_the_same_order_whatever_the_parallel_passes(self):
        sequential, queries, run = self.discover("--parallel", "1")
        # Eight adapters, thirteen ports between them.
        self.assertEqual(len(sequential), 13, run)
        self.assertEqual(len({(r["MACUAA"], r["ADAPTERPORT"]) for r in sequential}), 13, run)
        self.assertGreaterEqual(queries, len(TARGETS), run)
        for options in ((), ("--parallel", "4"), ("--parallel", "64")):
            with self.subTest(options=options):
                records, parallel_queries, run = self.discover(*options)
                self.assertEqual(records, sequential, run)
                self.assertEqual(parallel_queries, queries, run)
