"""cvnt.exe configure under Wine in the lab host namespace, checked against the emulators.

cvnt searches subnet A only (--local off --remote A), finds the adapter by its MAC address and
passes that record to Configure; the plug-in's own searches after the command use the same
500 ms time-out. A MAC that no adapter has must leave every adapter without a configuration
packet. Skipped when cvnt.exe is not built ($CVNT_CLI, by default build/win/tools/cli/cvnt.exe).
"""


from labkit import LabTestCase

SUBNET_A = "10.231.1.0:255.255.255.0"
SEARCH_A = ["--timeout", "500", "--local", "off", "--remote", SUBNET_A]


class CliConfigureTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.load_standard_fleet()
        self.emu = self.lab.emu("a")

    def test_static_address_moves_the_adapter(self):
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "0004001a2b3c",
                                          "--address", "10.231.1.61")
        self.assertEqual(status, 0, run)
        self.assertIn("Configured: adapter 0004001a2b3c", out, run)
        packets = self.config_packets()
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
        self.assertEqual([(p["mac"], p["payload"]) for p in self.config_packets()],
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
        self.assertEqual(self.config_packets(), [])
        for mac, ip in (("0004001a2b3c", "10.231.1.12"), ("000400a112c3", "10.231.1.11")):
            self.assertEqual(self.emu.adapter(mac)["ip"], ip)
