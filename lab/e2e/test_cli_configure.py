"""cvnt.exe configure under Wine in the lab host namespace, checked against the emulators.

cvnt searches subnet A only (--local off --remote A), finds the adapter by its MAC address and
passes that record to Configure; the plug-in's own searches after the command use the same
500 ms time-out. A MAC that no adapter has must leave every adapter without a configuration
packet. configure prints the address, netmask and gateway of the adapter's fresh record (for
DHCP the address the adapter took), and when the adapter does not answer after the change the
1167 says so and names the command to look. Skipped when cvnt.exe is not built ($CVNT_CLI, by
default build/win/tools/cli/cvnt.exe).
"""

import fleet
from labkit import LabTestCase, runs_long

SUBNET_A = "10.231.1.0:255.255.255.0"
SEARCH_A = ["--timeout", "500", "--local", "off", "--remote", SUBNET_A]
HANG_BOUND_S = 300  # a bound against hangs only


class CliConfigureTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.use_standard_fleet()
        self.emu = self.lab.emu("a")

    def test_static_address_moves_the_adapter(self):
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "0004001a2b3c",
                                          "--address", "10.231.1.61")
        self.assertEqual(status, 0, run)
        self.assertIn("Configured: adapter 0004001a2b3c", out, run)
        packets = self.packets()
        self.assertEqual([(p["mac"], p["payload"]) for p in packets],
                         [("0004001a2b3c",
                           "IPADDRESS 10.231.1.61\nIPGATEWAY 10.231.1.254\nIPNETMASK 255.255.255.0\n")])
        a = self.emu.adapter("0004001a2b3c")
        self.assertEqual((a["ip"], a["dhcp"]), ("10.231.1.61", False))

    def test_dhcp_through_the_second_port_of_another_adapter(self):
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "00:04:00:A1:12:C3",
                                          "--port", "2", "--dhcp")
        self.assertEqual(status, 0, run)
        self.assertIn("Configuring adapter 000400a112c3 port 2 at 10.231.1.11", out, run)
        self.assertEqual([(p["mac"], p["payload"]) for p in self.packets()],
                         [("000400a112c3", "IPDHCPENABLE 1\n")])
        a = self.emu.adapter("000400a112c3")
        self.assertTrue(a["dhcp"])
        self.assertNotEqual(a["ip"], "10.231.1.11")

    def test_a_mac_that_is_not_there_sends_no_configuration_packet(self):
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "0004001a2b3d",
                                          "--address", "10.231.1.62")
        self.assertEqual(status, 1, run)
        self.assertIn("no adapter with MAC address 0004001a2b3d answered the search", err, run)
        self.assertNotIn("Configuring", out, run)
        # The search itself reached subnet A; nothing else was sent to any adapter.
        self.assertNotEqual(self.emu.state()["queries"], [], run)
        self.assertEqual(self.packets(), [])
        for mac, ip in (("0004001a2b3c", "10.231.1.12"), ("000400a112c3", "10.231.1.11")):
            self.assertEqual(self.emu.adapter(mac)["ip"], ip)

    # --- configure says what happened ---

    def test_dhcp_prints_the_address_the_adapter_took(self):
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "0004.001A.2B3C", "--dhcp")
        self.assertEqual(status, 0, run)
        self.assertEqual([p["payload"] for p in self.packets()], ["IPDHCPENABLE 1\n"], run)
        a = self.emu.adapter("0004001a2b3c")
        self.assertTrue(a["dhcp"])
        self.assertNotEqual(a["ip"], "10.231.1.12")
        self.assertIn("Configured: adapter 0004001a2b3c answers again with its new settings.", out, run)
        self.assertIn(f"It now has address {a['ip']}, netmask {a['mask']}, gateway ", out, run)

    def test_static_prints_the_settings_of_the_fresh_record(self):
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "00-04-00-1a-2b-3c",
                                          "--address", "10.231.1.63", "--mask", "24")
        self.assertEqual(status, 0, run)
        self.assertTrue(out.rstrip("\r\n").endswith(
            "It now has address 10.231.1.63, netmask 255.255.255.0, gateway 10.231.1.254."), run)

    @runs_long  # the plug-in waits about two and a half minutes for the adapter's answer
    def test_1167_after_the_change_says_the_adapter_may_have_taken_it(self):
        self.emu.load(fleet.with_faults(fleet.standard()["a"], "0004001a2b3c", silent_after_change=True))
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "0004001a2b3c",
                                          "--address", "10.231.1.64", timeout=HANG_BOUND_S + 100)
        self.assertEqual(status, 1, run)
        self.assertEqual(len(self.packets()), 1, run)  # the change was sent
        self.assertRegex(err, r"cvnt: Configure failed with error 1167[^\n]*\r?\n"
                              r"cvnt: the adapter did not answer with its new settings within the plug-in's "
                              r"wait of about two and a half minutes; it may have taken them all the same: look "
                              r"with 'cvnt list MACUAA=0004001a2b3c'", run)
        self.assertEqual(self.emu.adapter("0004001a2b3c")["ip"], "10.231.1.64", run)
