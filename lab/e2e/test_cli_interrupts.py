"""Ctrl-C during cvnt.exe's commands, under Wine in the lab host namespace (SIGINT, which Wine
hands to the console control handler).

Ctrl-C during a search of discover or list ends the program at once with "cvnt: interrupted"
and status 130, long before the search would end, and so does a second Ctrl-C during a search
of watch; one Ctrl-C during configure's change only says that it waits for it. Skipped when
cvnt.exe is not built ($CVNT_CLI).
"""

import os
import signal
import tempfile
import time

from labkit import LabTestCase

SUBNET_A = "10.231.1.0:255.255.255.0"
SEARCH_A = ["--timeout", "500", "--local", "off", "--remote", SUBNET_A]
HANG_BOUND_S = 300  # a bound against hangs only


class CliInterruptTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.use_standard_fleet()
        self.emu = self.lab.emu("a")

    def interrupted_during_the_search(self, *args, presses=1):
        """Runs cvnt with a search of a minute and sends Ctrl-C once subnet A was asked; with
        two presses the second comes once standard error holds the first one's answer."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = self.start_cvnt(*args, stdout=out, stderr=err)
            try:
                deadline = time.monotonic() + HANG_BOUND_S
                while not self.emu.state()["queries"] and time.monotonic() < deadline:
                    self.assertIsNone(process.poll(), "cvnt ended before its search")
                    time.sleep(0.2)
                self.assertTrue(self.emu.state()["queries"], "no query reached subnet A")
                process.send_signal(signal.SIGINT)
                for _ in range(presses - 1):
                    while os.fstat(err.fileno()).st_size == 0 and time.monotonic() < deadline:
                        self.assertIsNone(process.poll(), "cvnt ended after one Ctrl-C")
                        time.sleep(0.2)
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

    def test_a_second_ctrl_c_during_watchs_search_ends_with_130_at_once(self):
        # The first asks watch to stop after the running search and says so; the second ends
        # the program without waiting for the search of two minutes (which would end with 0).
        status, out, err = self.interrupted_during_the_search(
            "watch", "--timeout", "120000", "--local", "off", "--remote", SUBNET_A, presses=2)
        self.assertEqual((status, out), (130, b""), err)
        self.assertEqual(err, b"cvnt: stopping after the running search; Ctrl-C again quits now\r\n"
                              b"cvnt: interrupted\r\n")

    def test_one_ctrl_c_during_the_change_waits_for_it(self):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = self.start_cvnt("configure", *SEARCH_A, "--mac", "0004001a2b3c", "--address", "10.231.1.65",
                                      stdout=out, stderr=err)
            try:
                deadline = time.monotonic() + HANG_BOUND_S
                while not self.packets() and time.monotonic() < deadline:
                    self.assertIsNone(process.poll(), "configure ended before the change")
                    time.sleep(0.2)
                self.assertTrue(self.packets(), "no configuration packet")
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
