"""cvnt.exe sweeping a /8 under Wine in the lab host namespace, and refusing a /1.

The sweep's range is disjoint from the lab's subnets and leads nowhere: the host namespace
routes it to the router, and the router drops it (a blackhole route; without it the router
would answer "net unreachable"), so every query of the sweep ends inside the lab. Before the
sweep starts, the test checks that neither namespace has a default route. cvnt hands the range
to the plug-in as it is, and the plug-in makes its hosts as it searches them: after 10 s of
sending, the peak working set of cvnt.exe is small and no longer grows (the whole /8 written
into Discover's text took gigabytes). Ctrl-C then ends it with status 130. A /1 is a usage
error, --allow-large or not, before anything is loaded or sent. Skipped when cvnt.exe is not
built ($CVNT_CLI).
"""

import os
import signal
import subprocess
import tempfile
import time

from labkit import LabTestCase, windows_path

SWEPT = "240.0.0.0/8"  # reserved (RFC 1112, 4): no real host, and blackholed in the router
PEAK_BOUND_KIB = 128 << 10
# From 10 s on the peak may still take a group's worth of jitter, far from the 420 bytes a host
# (about 860 KiB a second at 2,000 hosts a second) that a text of every host grew by.
LATE_GROWTH_BOUND_KIB = 8 << 10
SETTLED_S = 10
WATCHED_S = 16
HANG_BOUND_S = 300  # bounds against hangs only


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise LookupError(field)


def udp_datagrams_sent(lab):
    """Udp OutDatagrams of the host namespace, where the lab's wineserver owns every socket."""
    rc, out, err = lab.exec("host", ["cat", "/proc/net/snmp"])
    assert rc == 0, err
    rows = [line.split() for line in out.splitlines() if line.startswith("Udp:")]
    return int(rows[1][rows[0].index("OutDatagrams")])


class CliLargeSweepTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        for emu in self.lab.emulators.values():
            emu.clear()

    def argv(self, *args):
        return [self.lab.cli, "--dll", windows_path(self.lab.dll)] + list(args)

    def ip(self, node, *args):
        rc, out, err = self.lab.exec(node, ["ip", *args])
        self.assertEqual(rc, 0, f"ip {' '.join(args)} in {node}: {out}{err}")
        return out

    def route_the_range_into_the_router(self):
        for node in ("host", "router"):
            self.assertEqual(self.ip(node, "-4", "route", "show", "default").strip(), "",
                             f"the lab's {node} namespace has a default route")
        self.ip("router", "route", "add", "blackhole", SWEPT)
        self.addCleanup(self.lab.exec, "router", ["ip", "route", "del", "blackhole", SWEPT])
        self.ip("host", "route", "add", SWEPT, "via", self.lab.info["router"]["b"])
        self.addCleanup(self.lab.exec, "host", ["ip", "route", "del", SWEPT])
        self.assertIn(f"via {self.lab.info['router']['b']}", self.ip("host", "route", "get", "240.1.2.3"))
        self.assertIn("blackhole", self.ip("router", "route", "show", SWEPT))

    def cvnt_process(self, started_by):
        """The Linux process of cvnt.exe: the one that Popen started, after its execs into Wine."""
        with open(f"/proc/{started_by}/cmdline", "rb") as f:
            cmdline = f.read()
        self.assertIn(b"cvnt.exe", cmdline)
        return started_by

    def test_a_sweep_of_a_slash_eight_keeps_its_memory_flat_until_ctrl_c(self):
        self.route_the_range_into_the_router()
        sent_before = udp_datagrams_sent(self.lab)
        argv = self.argv("discover", "--json", "--timeout", "1000", "--sweep", SWEPT, "--allow-large")
        samples = []  # (seconds since the start, VmHWM KiB, VmRSS KiB)
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = subprocess.Popen([self.lab.sh, "wine", self.lab.dir] + argv,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                started = time.monotonic()
                pid = None
                while time.monotonic() - started < WATCHED_S:
                    self.assertIsNone(process.poll(), "cvnt ended during its sweep")
                    try:
                        pid = pid or self.cvnt_process(process.pid)
                        samples.append((time.monotonic() - started, status_kib(pid, "VmHWM"),
                                        status_kib(pid, "VmRSS")))
                    except (OSError, LookupError, AssertionError):
                        pass  # not yet in Wine's loader
                    time.sleep(0.5)
                sent = udp_datagrams_sent(self.lab) - sent_before
                process.send_signal(signal.SIGINT)
                status = process.wait(timeout=HANG_BOUND_S)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
            out.seek(0)
            err.seek(0)
            run = (f"argv: {argv!r}\nexit: {status}\nstdout:\n{out.read()!r}\nstderr:\n{err.read()!r}\n"
                   f"datagrams sent: {sent}\nsamples (s, peak KiB, resident KiB): {samples}")
        # The sweep was sending all along: at least the queries of one group of 1,024 hosts.
        self.assertGreaterEqual(sent, 1024, run)
        self.assertEqual(status, 130, run)
        settled = [s for s in samples if s[0] >= SETTLED_S]
        self.assertTrue(settled, run)
        peak = max(s[1] for s in samples)
        self.assertLess(peak, PEAK_BOUND_KIB, run)
        self.assertLessEqual(settled[-1][1] - settled[0][1], LATE_GROWTH_BOUND_KIB, run)
        # Nothing of the range reached the lab's adapters.
        for name, emu in self.lab.emulators.items():
            self.assertEqual(emu.state()["queries"], [], f"emulator {name}\n{run}")

    def test_a_sweep_of_a_slash_one_is_a_usage_error(self):
        sent_before = udp_datagrams_sent(self.lab)
        for extra in ((), ("--allow-large",)):
            with self.subTest(extra=extra):
                argv = self.argv("discover", "--sweep", "0.0.0.0/1", *extra)
                status, out, err = self.lab.wine(argv, timeout=HANG_BOUND_S)
                run = f"argv: {argv!r}\nexit: {status}\nstdout:\n{out}\nstderr:\n{err}"
                self.assertEqual(status, 2, run)
                self.assertEqual(out, "", run)
                self.assertTrue(err.startswith("cvnt: the sweeps search 2147483646 hosts, more than 16777216 (a /8)"),
                                run)
        self.assertEqual(udp_datagrams_sent(self.lab), sent_before)
