"""The options of cvnt.exe's search, under Wine in the lab host namespace.

Targets come from a file (comments, blank lines, CR LF) and find what the same targets as
--remote find; a wrong line is a usage error naming FILE:LINE. A MAC address in any form
selects the same records. Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

from labkit import LabTestCase, windows_path

SUBNET_A = "10.231.1.0:255.255.255.0"
SEARCH_A = ["--timeout", "500", "--local", "off", "--remote", SUBNET_A]


class CliSearchOptionTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.use_standard_fleet()
        self.emu = self.lab.emu("a")

    # --- targets from a file ---

    def test_targets_from_a_file_find_what_remote_finds(self):
        targets = self.file_in_lab("targets.txt", b"# the lab's subnets\r\n10.231.1.0/24\r\n\r\n"
                                                  b"   10.231.2.0:255.255.255.0   # subnet B\r\n"
                                                  b"\t# behind the router:\r\n172.31.228.11\r\n")
        status, by_file, err, run = self.cvnt("list", "--json", "--timeout", "500", "--local", "off",
                                              "--targets", windows_path(targets), "--remote", "172.31.229.40")
        self.assertEqual(status, 0, run)
        status, by_options, err, run2 = self.cvnt("list", "--json", "--timeout", "500", "--local", "off",
                                                  "--remote", "10.231.1.0/24", "--remote", "10.231.2.0/24",
                                                  "--remote", "172.31.228.11", "--remote", "172.31.229.40")
        self.assertEqual(status, 0, run2)
        self.assertEqual(by_file, by_options, run + run2)
        # Subnet A (six ports), B (three), and one port of each single host behind the router.
        self.assertEqual(by_file.count('"MACUAA"'), 11, run)

    def test_a_wrong_line_of_targets_is_a_usage_error_naming_it(self):
        # A host name is one host: with a mask it is no target at all.
        targets = self.file_in_lab("wrong.txt", b"10.231.1.0/24\n# fine so far\nprinter7.example/24\n")
        status, out, err, run = self.cvnt("discover", "--local", "off", "--targets", windows_path(targets))
        self.assertEqual(status, 2, run)
        self.assertRegex(err, r"^cvnt: \S*wrong\.txt:3: a target is [^\n]*, not 'printer7\.example/24'\r?\n"
                              r"usage: cvnt discover ", run)
        self.assertEqual(self.emu.state()["queries"], [], run)

    # --- MAC addresses ---

    def test_a_mac_address_in_any_form_selects_the_same_records(self):
        status, bare, err, run = self.cvnt("list", "--raw", *SEARCH_A, "MACUAA=000400a112c3")
        self.assertEqual(status, 0, run)
        self.assertEqual(len(bare.splitlines()), 2, run)  # ports 1 and 2
        for form in ("000400A112C3", "00:04:00:a1:12:c3", "00-04-00-A1-12-C3", "0004.00a1.12C3"):
            with self.subTest(form):
                status, out, err, run = self.cvnt("list", "--raw", *SEARCH_A, "MACUAA=" + form)
                self.assertEqual((status, out), (0, bare), run)
        status, out, err, run = self.cvnt("list", *SEARCH_A, "MACUAA=0004.00a1.12c")
        self.assertEqual(status, 2, run)
        self.assertIn("MACUAA takes a MAC address", err, run)
