"""cvnt.exe as an administrator uses it, under Wine in the lab host namespace.

Ctrl-C during a search of discover or list ends the program at once with "cvnt: interrupted"
and status 130 (SIGINT, which Wine hands to the console control handler), long before the
search would end; one Ctrl-C during configure's change only says that it waits for it. Targets come from a file (comments, blank lines, CR LF) and find what the
same targets as --remote find; a wrong line is a usage error naming FILE:LINE. A MAC address
in any form selects the same records. configure prints the address, netmask and gateway of
the adapter's fresh record (for DHCP the address the adapter took), and when the adapter does
not answer after the change the 1167 says so and names the command to look. register --show
and --clear read and remove the search that register stored. Skipped when cvnt.exe is not
built ($CVNT_CLI).
"""

import os
import signal
import subprocess
import tempfile
import time

import fleet
from labkit import LabTestCase, windows_path

SUBNET_A = "10.231.1.0:255.255.255.0"
SEARCH_A = ["--timeout", "500", "--local", "off", "--remote", SUBNET_A]
HANG_BOUND_S = 300  # a bound against hangs only


class CliAdminTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.load_standard_fleet()
        self.emu = self.lab.emu("a")

    def argv(self, *args):
        return [self.lab.cli, "--dll", windows_path(self.lab.dll)] + list(args)

    # --- Ctrl-C ---

    def interrupted_during_the_search(self, *args):
        """Runs cvnt with a search of a minute and sends Ctrl-C once subnet A was asked."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = subprocess.Popen([self.lab.sh, "wine", self.lab.dir] + self.argv(*args),
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                deadline = time.monotonic() + HANG_BOUND_S
                while not self.emu.state()["queries"] and time.monotonic() < deadline:
                    self.assertIsNone(process.poll(), "cvnt ended before its search")
                    time.sleep(0.2)
                self.assertTrue(self.emu.state()["queries"], "no query reached subnet A")
                process.send_signal(signal.SIGINT)
                status = process.wait(timeout=HANG_BOUND_S)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
            out.seek(0)
            err.seek(0)
            return status, out.read(), err.read()

    def test_ctrl_c_during_the_search_ends_with_130_at_once(self):
        search = ["--timeout", "120000", "--local", "off", "--remote", SUBNET_A]
        for args in (["discover", "--json"] + search, ["list"] + search + ["MACUAA=000400a112c3"]):
            with self.subTest(args[0]):
                self.emu.clear()
                started = time.monotonic()
                status, out, err = self.interrupted_during_the_search(*args)
                self.assertEqual((status, out, err), (130, b"", b"cvnt: interrupted\r\n"))
                # Ended by the Ctrl-C, not by the end of the two-minute search.
                self.assertLess(time.monotonic() - started, 100)

    def test_one_ctrl_c_during_the_change_waits_for_it(self):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            argv = self.argv("configure", *SEARCH_A, "--mac", "0004001a2b3c", "--address", "10.231.1.65")
            process = subprocess.Popen([self.lab.sh, "wine", self.lab.dir] + argv,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                deadline = time.monotonic() + HANG_BOUND_S
                while not self.config_packets() and time.monotonic() < deadline:
                    self.assertIsNone(process.poll(), "configure ended before the change")
                    time.sleep(0.2)
                self.assertTrue(self.config_packets(), "no configuration packet")
                process.send_signal(signal.SIGINT)
                status = process.wait(timeout=HANG_BOUND_S)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
            out.seek(0)
            err.seek(0)
            out, err = out.read().decode(), err.read().decode()
        run = f"exit: {status}\nstdout:\n{out}\nstderr:\n{err}"
        self.assertEqual(status, 0, run)
        self.assertRegex(err, r"^cvnt: the adapter's settings are being changed; waiting for the change to end "
                              r"\(Ctrl-C again ends the program now[^\n]*\r?\n$", run)
        self.assertIn("It now has address 10.231.1.65, netmask 255.255.255.0, gateway 10.231.1.254.", out, run)
        self.assertEqual(self.emu.adapter("0004001a2b3c")["ip"], "10.231.1.65")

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

    # --- configure says what happened ---

    def test_dhcp_prints_the_address_the_adapter_took(self):
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "0004.001A.2B3C", "--dhcp")
        self.assertEqual(status, 0, run)
        self.assertEqual([p["payload"] for p in self.config_packets()], ["IPDHCPENABLE 1\n"], run)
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

    def test_1167_after_the_change_says_the_adapter_may_have_taken_it(self):
        self.emu.load(fleet.with_faults(fleet.standard()["a"], "0004001a2b3c", silent_after_change=True))
        status, out, err, run = self.cvnt("configure", *SEARCH_A, "--mac", "0004001a2b3c",
                                          "--address", "10.231.1.64", timeout=HANG_BOUND_S + 100)
        self.assertEqual(status, 1, run)
        self.assertEqual(len(self.config_packets()), 1, run)  # the change was sent
        self.assertRegex(err, r"cvnt: Configure failed with error 1167[^\n]*\r?\n"
                              r"cvnt: the adapter did not answer with its new settings within the plug-in's "
                              r"wait of about two and a half minutes; it may have taken them all the same: look "
                              r"with 'cvnt list MACUAA=0004001a2b3c'", run)
        self.assertEqual(self.emu.adapter("0004001a2b3c")["ip"], "10.231.1.64", run)

    # --- the stored search ---

    def test_register_show_and_clear_the_stored_search(self):
        status, out, err, run = self.cvnt("register", "--remote", "10.20.0.0/16", "--remote", "192.168.7.15")
        # Without the service's client library beside the plug-in the search is still stored (126).
        self.assertIn(status, (0, 1), run)
        status, out, err, run = self.cvnt("register", "--show")
        self.assertEqual(status, 0, run)
        key = r"HKEY_LOCAL_MACHINE\Software\Corvane Tools\Pcm\Shared\Nlt3\Settings\Ncf (value Search)"
        self.assertEqual(out.replace("\r\n", "\n"),
                         f"The service's stored search, {key}:\n<LocalSubnets>1</LocalSubnets>"
                         "<RemoteSubnets>10.20.0.0:255.255.0.0;192.168.7.15:255.255.255.255;</RemoteSubnets>\n", run)
        status, out, err, run = self.cvnt("register", "--clear")
        self.assertEqual((status, err), (0, ""), run)
        self.assertIn("Removed the service's stored search", out, run)
        status, out, err, run = self.cvnt("register", "--show")
        self.assertEqual((status, out.replace("\r\n", "\n")),
                         (0, f"No search is stored for the service: {key} does not exist.\n"), run)
        status, out, err, run = self.cvnt("register", "--clear")
        self.assertEqual(status, 0, run)
        self.assertIn("nothing to remove", out, run)

    def test_the_key_follows_the_plug_ins_file_name(self):
        # The same plug-in under another brand's file name keeps its search under that brand's
        # company key; cvnt finds it there and not under the other.
        other = os.path.join(self.lab.dir, f"{os.getpid()}-brand", "bqntncf.dll")
        os.makedirs(os.path.dirname(other), exist_ok=True)
        with open(self.lab.dll, "rb") as source, open(other, "wb") as copy:
            copy.write(source.read())
        self.addCleanup(os.remove, other)

        def cvnt_with(dll, *args):
            argv = [self.lab.cli, "--dll", windows_path(dll)] + list(args)
            status, out, err = self.lab.wine(argv, timeout=400)
            return status, out.replace("\r\n", "\n"), f"argv: {argv!r}\nexit: {status}\nstdout:\n{out}\nstderr:\n{err}"

        cvnt_with(self.lab.dll, "register", "--clear")
        status, out, run = cvnt_with(other, "register", "--remote", "10.30.0.0/16")
        self.assertIn(status, (0, 1), run)
        status, out, run = cvnt_with(other, "register", "--show")
        self.assertEqual(status, 0, run)
        self.assertIn(r"HKEY_LOCAL_MACHINE\Software\Belquist Imaging\Pcm\Shared\Nlt3\Settings\Ncf (value Search):"
                      "\n<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.30.0.0:255.255.0.0;</RemoteSubnets>\n", out, run)
        status, out, run = cvnt_with(self.lab.dll, "register", "--show")
        self.assertEqual(status, 0, run)
        self.assertIn("No search is stored", out, run)
        status, out, run = cvnt_with(other, "register", "--clear")
        self.assertEqual(status, 0, run)
