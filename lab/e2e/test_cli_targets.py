"""cvnt.exe's targets as an administrator names them, under Wine in the lab host namespace.

Host names are looked up in the lab's hosts file by the plug-in's ResolveHostName and find what
their addresses find; a name the file does not hold is a usage error naming it, and nothing is
sent. Ranges A.B.C.D-E are swept host by host (one unicast query to each address, both ends
included), --exclude leaves addresses out of them, and a targets file that mixes a subnet with
sweep and exclude lines searches the subnet at its broadcast address and the range host by
host, without --unicast. Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

import json
from labkit import LabTestCase, windows_path

REMOTE_MASK = "255.255.252.0"
QUICK = ["--timeout", "700", "--local", "off"]


class CliTargetTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.use_standard_fleet()

    def records(self, *args):
        status, out, err, run = self.cvnt("discover", "--json", *QUICK, *args)
        self.assertEqual((status, err), (0, ""), run)
        return json.loads(out), run

    def asked(self, emulator):
        """The addresses that the queries reaching one emulator were sent to, in order, each once
        (a query to an address without an adapter reaches no emulator)."""
        seen = []
        for query in self.lab.emu(emulator).state()["queries"]:
            if query["dst"] not in seen:
                seen.append(query["dst"])
        return seen

    def ports(self, records):
        return sorted((r["MACUAA"], r["ADAPTERPORT"]) for r in records)

    def test_host_names_from_the_hosts_file_find_what_their_addresses_find(self):
        self.add_host_names({"printserver7": "172.31.228.12", "frontdesk.corp.example": "10.231.1.12"})
        by_name, run = self.records("--remote", "printserver7", "--remote", "frontdesk.corp.example")
        for emu in self.lab.emulators.values():
            emu.clear()
        by_address, run2 = self.records("--remote", "172.31.228.12", "--remote", "10.231.1.12")
        self.assertEqual(by_name, by_address, run + run2)
        self.assertEqual(self.ports(by_name), [("0004001a2b3c", "1"), ("000400c30002", "1"), ("000400c30002", "2")],
                         run)
        # Each a host of its own: unicast to its address, mask 255.255.255.255.
        self.assertEqual({r["BROADCASTADDRESS"] for r in by_name}, {"172.31.228.12", "10.231.1.12"}, run)

    def test_a_name_the_hosts_file_does_not_hold_is_a_usage_error_naming_it(self):
        self.add_host_names({"printserver7": "172.31.228.12"})
        targets = self.file_in_lab("names.txt", b"printserver7\n10.231.1.0/24\nnosuchprinter.corp.example\n")
        cases = [
            (["discover", *QUICK, "--remote", "printserver7", "--remote", "nosuchprinter"],
             r"^cvnt: --remote: the host name 'nosuchprinter' does not resolve\r?\nusage: cvnt discover "),
            (["list", *QUICK, "--targets", windows_path(targets), "MODEL=x"],
             r"^cvnt: \S*names\.txt:3: the host name 'nosuchprinter\.corp\.example' does not resolve\r?\n"
             r"usage: cvnt list "),
        ]
        for args, message in cases:
            with self.subTest(args[0]):
                status, out, err, run = self.cvnt(*args)
                self.assertEqual((status, out), (2, ""), run)
                self.assertRegex(err, message, run)
                # Nothing was searched.
                self.assertEqual([self.asked(e) for e in self.lab.emulators], [[], [], []], run)

    def test_a_range_is_swept_host_by_host_with_both_ends(self):
        # The adapters behind the router at both ends of the range, and none of its broadcast.
        found, run = self.records("--sweep", "172.31.228.11-12")
        self.assertEqual(self.ports(found), [("000400c30001", "1"), ("000400c30002", "1"), ("000400c30002", "2")], run)
        self.assertEqual(self.asked("r"), ["172.31.228.11", "172.31.228.12"], run)
        # The records' mask is that of the smallest block holding the range (a /29 here), and
        # each record names its host as the address its query went to.
        for record in found:
            self.assertEqual((record["SUBNETADDRESS"], record["BROADCASTADDRESS"]),
                             ("172.31.228.8", record["IPADDRESS"]), run)
        with_mask, run = self.records("--sweep", "172.31.228.11-172.31.228.11/22")
        self.assertEqual(self.ports(with_mask), [("000400c30001", "1")], run)

    def test_exclusions_leave_addresses_out_of_the_ranges(self):
        # 286 addresses from one adapter to another, all left out in between: an address, a
        # range of each form and a block.
        found, run = self.records("--sweep", "172.31.228.11-172.31.229.40", "--exclude", "172.31.228.12",
                                  "--exclude", "172.31.228.13-255", "--exclude", "172.31.229.0/27",
                                  "--exclude", "172.31.229.32-172.31.229.39")
        self.assertEqual(self.ports(found), [("000400c30001", "1"), ("000400c30003", "1")], run)
        self.assertEqual(self.asked("r"), ["172.31.228.11", "172.31.229.40"], run)

    def test_a_mixed_targets_file_searches_each_target_as_it_says(self):
        targets = self.file_in_lab("mixed.txt", b"# subnet A at its broadcast address\n10.231.1.0/24\n"
                                                b"sweep 172.31.228.11-12   # behind the router\n"
                                                b"exclude 172.31.228.11\n")
        found, run = self.records("--targets", windows_path(targets))
        expected = [("00040055aa01", "1"), ("00040055aa01", "2"), ("00040055aa01", "3"), ("0004001a2b3c", "1"),
                    ("000400a112c3", "1"), ("000400a112c3", "2"), ("000400c30002", "1"), ("000400c30002", "2")]
        self.assertEqual(self.ports(found), sorted(expected), run)
        self.assertEqual(self.asked("a"), ["10.231.1.255"], run)
        self.assertEqual(self.asked("r"), ["172.31.228.12"], run)
        by_subnet = {r["MACUAA"]: (r["SUBNETADDRESS"], r["BROADCASTADDRESS"]) for r in found}
        self.assertEqual(by_subnet["0004001a2b3c"], ("10.231.1.0", "10.231.1.255"), run)
        self.assertEqual(by_subnet["000400c30002"], ("172.31.228.8", "172.31.228.12"), run)
