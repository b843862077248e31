"""Configure through the plug-in under Wine, checked against the emulator and by ping.

The device text is the record that a Discover of the same lab returned. A successful change
is verified by the plug-in itself searching for the adapter again; the first search comes
about ten seconds after the command, so each accepted change costs that much.
"""

import fleet
from labkit import LabTestCase

MAC = "0004001a2b3c"
OLD_IP = "10.231.1.12"
FIND = "<TIMEOUT>500</TIMEOUT><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>"


NOT_IMPLEMENTED = 120  # what Configure returns until its engine is built


class ConfigureTests(LabTestCase):

    def setUp(self):
        probe = self.host_ok("configure", "", "")
        if probe.of("configure")[0].code == NOT_IMPLEMENTED:
            self.skipTest("Configure has no engine in this build")
        self.prepare()

    def prepare(self, **faults):
        config = fleet.standard()
        if faults:
            fleet.with_faults(config["a"], MAC, **faults)
        for name, emu in self.lab.emulators.items():
            emu.load(config[name])
        self.emu = self.lab.emu("a")
        run = self.host_ok("init", "discover", FIND, "enumerate", f"<MACUAA>{MAC}</MACUAA>")
        records = run.of("enumerate")[0].records
        self.assertEqual(len(records), 1, run.describe())
        self.device = records[0]
        self.emu.clear()

    def configure(self, params):
        # The time-out is set first: it is the one the plug-in's searches use.
        run = self.host_ok("init", "discover", "<TIMEOUT>500</TIMEOUT>",
                           "configure", self.device, params, timeout=400)
        return run.of("configure")[0], run

    def ping(self, ip):
        return self.lab.probe("host", "ping", ip, "--wait", "0.5")["reply"]

    def packets(self):
        return [p for p in self.emu.state()["config_log"] if p["mac"] == MAC]

    def test_static_address_moves_the_adapter(self):
        result, run = self.configure("<IPADDRESS>10.231.1.60</IPADDRESS>")
        self.assertEqual(result.code, 0, run.describe())
        packets = self.packets()
        self.assertEqual(len(packets), 1)
        self.assertEqual((packets[0]["dst"], packets[0]["src"][0]), ("10.231.1.255", "10.231.1.1"))
        self.assertEqual(packets[0]["payload"],
                         "IPADDRESS 10.231.1.60\nIPGATEWAY 10.231.1.254\nIPNETMASK 255.255.255.0\n")
        a = self.emu.adapter(MAC)
        self.assertEqual((a["ip"], a["dhcp"]), ("10.231.1.60", False))
        self.assertTrue(self.ping("10.231.1.60"))
        self.assertFalse(self.ping(OLD_IP))

    def test_dhcp_moves_the_adapter_to_an_address_of_its_own_choice(self):
        result, run = self.configure("<IPADDRSOURCE>1</IPADDRSOURCE><IPGATEWAY>bogus</IPGATEWAY>")
        self.assertEqual(result.code, 0, run.describe())
        self.assertEqual([p["payload"] for p in self.packets()], ["IPDHCPENABLE 1\n"])
        a = self.emu.adapter(MAC)
        self.assertTrue(a["dhcp"])
        self.assertNotEqual(a["ip"], OLD_IP)
        self.assertTrue(self.ping(a["ip"]))

    def test_refusals_and_failures(self):
        # (why, faults, parameters, result, configuration packets the adapter receives)
        cases = [
            ("adapter refuses: status 1", {"config_status": 1}, "<IPADDRESS>10.231.1.61</IPADDRESS>", 1325, 1),
            ("adapter fails: other status", {"config_status": 7}, "<IPADDRESS>10.231.1.61</IPADDRESS>", 1117, 1),
            ("no reply", {"config_silent": True}, "<IPADDRSOURCE>1</IPADDRSOURCE>", 1460, 1),
            ("address answers ping already", {}, "<IPADDRESS>10.231.1.13</IPADDRESS>", 1227, 0),
            ("the host's own address answers", {}, "<IPADDRESS>10.231.1.1</IPADDRESS>", 1227, 0),
            ("the subnet's broadcast address", {}, "<IPADDRESS>10.231.1.255</IPADDRESS>", 487, 0),
            ("the subnet's network address", {}, "<IPADDRESS>10.231.1.0</IPADDRESS>", 487, 0),
            ("the broadcast address under the new mask", {},
             "<IPADDRESS>10.231.1.127</IPADDRESS><IPNETMASK>255.255.255.128</IPNETMASK>", 487, 0),
            # 10.231.1.12 is the network address of its /30.
            ("a new mask alone makes the address a network address", {},
             "<IPNETMASK>255.255.255.252</IPNETMASK>", 487, 0),
            ("invalid address", {}, "<IPADDRESS>256.1.1.1</IPADDRESS>", 487, 0),
            ("empty gateway given", {}, "<IPADDRESS>10.231.1.61</IPADDRESS><IPGATEWAY></IPGATEWAY>", 487, 0),
            ("adapter not found first", {"silent": True}, "<IPADDRSOURCE>1</IPADDRSOURCE>", 1167, 0),
        ]
        for why, faults, params, code, packets in cases:
            with self.subTest(why):
                self.prepare()
                if faults:
                    self.emu.load(fleet.with_faults(fleet.standard()["a"], MAC, **faults))
                result, run = self.configure(params)
                self.assertEqual(result.code, code, run.describe())
                self.assertEqual(len(self.packets()), packets)
                self.assertEqual(self.emu.adapter(MAC)["ip"], OLD_IP)

    def test_address_in_a_subnet_without_a_route_is_free(self):
        # The host has no route to 10.231.9.0/24: the echo fails at once, which says nothing
        # about the address being in use. The adapter still answers the searches on its old
        # subnet's broadcast address from its new address.
        result, run = self.configure("<IPADDRESS>10.231.9.60</IPADDRESS>")
        self.assertEqual(result.code, 0, run.describe())
        self.assertEqual(len(self.packets()), 1)
        self.assertEqual(self.emu.adapter(MAC)["ip"], "10.231.9.60")

    def test_reply_carrying_another_mac_does_not_settle_the_command(self):
        self.prepare(config_reply_mac="0004001a2b3d")
        result, run = self.configure("<IPADDRSOURCE>1</IPADDRSOURCE>")
        self.assertEqual(result.code, 1460, run.describe())
        self.assertGreaterEqual(result.ms, 4000)
        self.assertEqual([p["replied"] for p in self.packets()], [True])
