"""Changes that can be previewed and read by a script: cvnt.exe under Wine in the lab host
namespace, checked against the emulators' packet logs and the stored search.

configure --dry-run finds the adapter and prints its record and the text Configure would be
given, and no configuration packet reaches any adapter (the search still sends its queries).
configure --json prints the result as one object. The line that the change is under way comes
only once it is: a real change prints it, a refusal that Configure gives before sending
anything (an address in use, 1227; an invalid one, 487) does not. register --add and --remove
change one target of the stored search and keep the rest of it. Skipped when cvnt.exe is not
built ($CVNT_CLI).
"""

import json
from labkit import LabTestCase

SEARCH_A = ["--timeout", "500", "--local", "off", "--remote", "10.231.1.0/24"]
MAC = "0004001a2b3c"
CHANGE_SENT = "The change was sent and accepted; the plug-in now searches for the adapter"
KEY = r"HKEY_LOCAL_MACHINE\Software\Corvane Tools\Pcm\Shared\Nlt3\Settings\Ncf (value Search)"


class CliChangeTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.use_standard_fleet()
        self.emu = self.lab.emu("a")

    # --- configure ---

    def test_dry_run_sends_no_configuration_packet(self):
        for extra in ([], ["--json"]):
            with self.subTest(extra=extra):
                self.emu.clear()
                status, out, err, run = self.cvnt("configure", *SEARCH_A, *extra, "--mac", "00:04:00:1a:2b:3c",
                                                  "--address", "10.231.1.66", "--dry-run")
                self.assertEqual((status, err), (0, ""), run)
                self.assertNotEqual(self.emu.state()["queries"], [], run)  # the search was sent
                self.assertEqual(self.packets(), [], run)
                self.assertEqual(self.emu.adapter(MAC)["ip"], "10.231.1.12", run)
                if extra:
                    result = json.loads(out)
                    self.assertEqual((result["status"], result["code"], result["configuration"]),
                                     ("dry-run", None, "<IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.66"
                                                       "</IPADDRESS>"), run)
                    self.assertEqual((result["record"]["MACUAA"], result["record"]["IPADDRESS"]),
                                     (MAC, "10.231.1.12"), run)
                else:
                    lines = out.replace("\r\n", "\n").split("\n")
                    self.assertEqual(lines[0], f"Found adapter {MAC} port 1 at 10.231.1.12. Configure would be "
                                               "called with its record", run)
                    # The record as Enumerate hands it out, which Configure would be given.
                    status, raw, err, listed = self.cvnt("list", *SEARCH_A, "--raw", f"MACUAA={MAC}")
                    self.assertEqual(status, 0, listed)
                    self.assertEqual(lines[1], "  " + raw.split("\n")[0].rstrip("\r"), run + listed)
                    self.assertEqual(lines[2:], ["and the settings",
                                                 "  <IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.66</IPADDRESS>",
                                                 "Nothing was sent (--dry-run).", ""], run)
                    self.assertNotIn("minutes", out, run)

    def test_json_of_a_change_holds_the_adapters_new_record(self):
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--json", "--mac", MAC, "--address", "10.231.1.67")
        self.assertEqual(status, 0, run)
        self.assertEqual(out.count("\n"), 1, run)
        result = json.loads(out)
        self.assertEqual((result["status"], result["code"], result["mac"]), ("configured", 0, MAC), run)
        self.assertEqual(result["record"]["IPADDRESS"], "10.231.1.67", run)
        self.assertEqual(len(self.packets()), 1, run)
        # With --json the line of the wait goes to standard error.
        self.assertIn(CHANGE_SENT, err, run)

    def test_the_wait_is_announced_only_once_a_change_was_sent(self):
        cases = [
            # (what, settings, status, the change sent)
            ("a change", ["--address", "10.231.1.68"], 0, True),
            ("an address in use", ["--address", "10.231.1.11"], 1, False),      # 1227: another adapter's
            ("the broadcast address", ["--address", "10.231.1.255"], 1, False),  # 487
        ]
        for what, settings, expected, sent in cases:
            with self.subTest(what):
                self.emu.clear()
                status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", MAC, *settings)
                self.assertEqual(status, expected, run)
                self.assertEqual(len(self.packets()), 1 if sent else 0, run)
                self.assertEqual(CHANGE_SENT in out, sent, run)
                self.assertNotIn("minutes", err, run)
                if not sent:
                    self.assertRegex(err, r"^cvnt: Configure failed with error (1227|487)", run)

    # --- register ---

    def show(self):
        status, out, err, run = self.cvnt("register", "--show")
        self.assertEqual(status, 0, run)
        return out.replace("\r\n", "\n")

    def test_add_and_remove_keep_the_rest_of_the_stored_search(self):
        self.addCleanup(self.cvnt, "register", "--clear")
        # Without the service's client library beside the plug-in the search is still stored (126).
        status, out, err, run = self.cvnt("register", "--params", "<RemoteSubnets>10.20.0.0:255.255.0.0;"
                                          "192.168.7.15:255.255.255.255;</RemoteSubnets><TIMEOUT>3000</TIMEOUT>")
        self.assertIn(status, (0, 1), run)
        steps = [
            (["--add", "10.30.1.0/24"],
             "<RemoteSubnets>10.20.0.0:255.255.0.0;192.168.7.15:255.255.255.255;10.30.1.0:255.255.255.0;"
             "</RemoteSubnets><TIMEOUT>3000</TIMEOUT>"),
            # The same subnet named from another of its addresses is the one entry.
            (["--remove", "10.20.9.9/16"],
             "<RemoteSubnets>192.168.7.15:255.255.255.255;10.30.1.0:255.255.255.0;</RemoteSubnets>"
             "<TIMEOUT>3000</TIMEOUT>"),
        ]
        for args, stored in steps:
            with self.subTest(args):
                status, out, err, run = self.cvnt("register", *args)
                self.assertIn(status, (0, 1), run)
                self.assertEqual(self.show(), f"The service's stored search, {KEY}:\n<LocalSubnets>1</LocalSubnets>"
                                              f"{stored}\n", run)
        # What it does not hold cannot go, and the stored search stays as it was.
        status, out, err, run = self.cvnt("register", "--remove", "10.99.0.0/16")
        self.assertEqual(status, 1, run)
        self.assertIn("holds no entry for 10.99.0.0:255.255.0.0; nothing was changed", err, run)
        self.assertIn("<RemoteSubnets>192.168.7.15:255.255.255.255;10.30.1.0:255.255.255.0;</RemoteSubnets>",
                      self.show(), run)
