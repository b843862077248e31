"""Ctrl-C during cvnt.exe's commands, under Wine in the lab host namespace (SIGINT, which Wine
hands to the console control handler).

Each row runs one command, presses Ctrl-C once what it waits for has happened (a query reached
subnet A, or a configuration packet reached the adapter), and checks the exit status, what the
program printed and what the adapters received. Ctrl-C during a search of discover, list or
configure ends the program at once with "cvnt: interrupted" and status 130, long before the
search would end, and so does a second Ctrl-C during a search of watch; one Ctrl-C during
configure's change only says that it waits for it, and the change ends as it would have.
Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

import collections
import os
import re
import signal
import tempfile
import time

from labkit import LabTestCase, one_test_per_row

SUBNET_A = "10.231.1.0:255.255.255.0"
SEARCH_A = ["--timeout", "500", "--local", "off", "--remote", SUBNET_A]
# A search of two minutes: a run that ends with it was not ended by the Ctrl-C.
LONG_SEARCH_A = ["--timeout", "120000", "--local", "off", "--remote", SUBNET_A]
SEARCH_S = 120
HANG_BOUND_S = 300  # a bound against hangs only
INTERRUPTED = "cvnt: interrupted\r\n"

# name      the test's name
# args      cvnt's command line
# after     what the first press waits for: "query" (one reached subnet A) or "packet" (a
#           configuration packet reached an adapter)
# presses   each press after the first comes once standard error holds the answer to the one before
# status    cvnt's exit status
# out, err  regular expressions that standard output and standard error match as a whole
# packets   the configuration packets the emulators received: (MAC, payload)
# adapters  MAC -> its address afterwards
Press = collections.namedtuple("Press", "name args after presses status out err packets adapters")

PRESSES = [
    Press("ctrl_c_during_discovers_search_ends_with_130_at_once",
          ["discover", "--json", *LONG_SEARCH_A], "query", 1, 130, "", re.escape(INTERRUPTED), [], {}),
    Press("ctrl_c_during_lists_search_ends_with_130_at_once",
          ["list", *LONG_SEARCH_A, "MACUAA=000400a112c3"], "query", 1, 130, "", re.escape(INTERRUPTED), [], {}),
    Press("ctrl_c_during_configures_search_ends_with_130_at_once",
          ["configure", *LONG_SEARCH_A, "--mac", "0004001a2b3c", "--address", "10.231.1.66"], "query", 1, 130,
          "", re.escape(INTERRUPTED), [], {"0004001a2b3c": "10.231.1.12"}),
    # The first asks watch to stop after the running search and says so; the second ends the
    # program without waiting for the search of two minutes (which would end with 0).
    Press("a_second_ctrl_c_during_watchs_search_ends_with_130_at_once",
          ["watch", *LONG_SEARCH_A], "query", 2, 130,
          "", re.escape("cvnt: stopping after the running search; Ctrl-C again quits now\r\n" + INTERRUPTED), [], {}),
    Press("one_ctrl_c_during_the_change_waits_for_it",
          ["configure", *SEARCH_A, "--mac", "0004001a2b3c", "--address", "10.231.1.65"], "packet", 1, 0,
          r".*It now has address 10\.231\.1\.65, netmask 255\.255\.255\.0, gateway 10\.231\.1\.254\..*",
          r"cvnt: the adapter's settings are being changed; waiting for the change to end "
          r"\(Ctrl-C again ends the program now[^\n]*\r?\n",
          [("0004001a2b3c", "IPADDRESS 10.231.1.65\nIPGATEWAY 10.231.1.254\nIPNETMASK 255.255.255.0\n")],
          {"0004001a2b3c": "10.231.1.65"}),
]


@one_test_per_row(PRESSES)
class CliInterruptTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.use_standard_fleet()
        self.emu = self.lab.emu("a")

    def happened(self, after):
        return bool(self.emu.state()["queries"] if after == "query" else self.packets())

    def interrupted(self, row):
        """Runs the row's command and presses Ctrl-C as the row says: (status, standard output,
        standard error, seconds from the start to the end)."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            started = time.monotonic()
            process = self.start_cvnt(*row.args, stdout=out, stderr=err)
            try:
                deadline = started + HANG_BOUND_S
                while not self.happened(row.after) and time.monotonic() < deadline:
                    self.assertIsNone(process.poll(), f"cvnt ended before a {row.after}")
                    time.sleep(0.2)
                self.assertTrue(self.happened(row.after), f"no {row.after} before the bound")
                unanswered = 0  # the size of standard error when the last press came
                for press in range(row.presses):
                    if press > 0:
                        while os.fstat(err.fileno()).st_size == unanswered and time.monotonic() < deadline:
                            self.assertIsNone(process.poll(), f"cvnt ended after {press} Ctrl-C")
                            time.sleep(0.2)
                    unanswered = os.fstat(err.fileno()).st_size
                    process.send_signal(signal.SIGINT)
                status = process.wait(timeout=HANG_BOUND_S)
                seconds = time.monotonic() - started
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
            out.seek(0)
            err.seek(0)
            return status, out.read().decode(errors="replace"), err.read().decode(errors="replace"), seconds

    def check(self, row):
        status, out, err, seconds = self.interrupted(row)
        run = f"argv: {self.cvnt_argv(*row.args)!r}\nexit: {status}\nseconds: {seconds:.1f}\nstdout:\n{out}\nstderr:\n{err}"
        self.assertEqual(status, row.status, run)
        self.assertRegex(out, re.compile(r"\A(?:%s)\Z" % row.out, re.DOTALL), run)
        self.assertRegex(err, re.compile(r"\A(?:%s)\Z" % row.err, re.DOTALL), run)
        if status == 130:
            # Ended by the Ctrl-C, not by the end of the two-minute search.
            self.assertLess(seconds, SEARCH_S - 20, run)
        self.assertEqual([(p["mac"], p["payload"]) for p in self.packets()], row.packets, run)
        for mac, ip in row.adapters.items():
            self.assertEqual(self.emu.adapter(mac)["ip"], ip, run)
