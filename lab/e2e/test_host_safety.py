"""What the plug-in starts inside the service's process, checked under Wine in the lab host.

The in-use test of a static Configure asks the system's ICMP echo API and starts no program. A
program named ping.exe is planted beside the host program and in its current folder, where a
search for "ping" finds it first; it ends at once, as a ping of an answering address would, and
would make a free address look taken (1227). It must never run, and the plug-in must not even
import a function that starts a program.
"""

import os
import re
import shutil
import subprocess
import tempfile

import fleet
from labkit import REPO, HostRun, LabTestCase, windows_path

MAC = "0004001a2b3c"
FIND = "<TIMEOUT>500</TIMEOUT><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>"
PLANTED_PING = os.environ.get("CVNT_PLANTED_PING",
                              os.path.join(REPO, "build", "win", "tests", "standins", "ping.exe"))
ADDRESS_IN_USE = 1227


class PlantedPingTests(LabTestCase):

    def setUp(self):
        self.require_dll()
        if not os.path.exists(PLANTED_PING):
            self.fail(f"planted ping not built: {PLANTED_PING}")
        config = fleet.standard()
        for name, emu in self.lab.emulators.items():
            emu.load(config[name])
        self.emu = self.lab.emu("a")
        self.work = tempfile.mkdtemp(prefix="safety.", dir=self.lab.dir)
        self.program_folder = os.path.join(self.work, "program")
        self.current_folder = os.path.join(self.work, "current")
        for folder in (self.program_folder, self.current_folder):
            os.makedirs(folder)
        self.host_exe = os.path.join(self.program_folder, "cvnthost.exe")
        shutil.copy2(self.lab.host_exe, self.host_exe)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def host_here(self, *ops, timeout=400):
        """Runs the copy of the host program beside the planted ping, in the other folder."""
        argv = [self.lab.sh, "wine", self.lab.dir, self.host_exe, windows_path(self.lab.dll)] + list(ops)
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            p = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                               cwd=self.current_folder, timeout=timeout)
            out.seek(0)
            err.seek(0)
            run = HostRun(argv, p.returncode, out.read().decode(errors="replace"),
                          err.read().decode(errors="replace"))
        self.assertEqual(run.returncode, 0, run.describe())
        return run

    def plant_ping(self, folder):
        for other in (self.program_folder, self.current_folder):
            for name in ("ping.exe", "ping-ran.txt"):
                if os.path.exists(os.path.join(other, name)):
                    os.remove(os.path.join(other, name))
        shutil.copy2(PLANTED_PING, os.path.join(folder, "ping.exe"))

    def planted_runs(self):
        runs = []
        for folder in (self.program_folder, self.current_folder):
            record = os.path.join(folder, "ping-ran.txt")
            if os.path.exists(record):
                with open(record, errors="replace") as f:
                    runs += f.read().splitlines()
        return runs

    def test_the_planted_ping_records_every_run(self):
        # The checks below can fail: started as a careless search would start it (by name, from
        # the current folder), or by its path, the planted program leaves its line.
        cases = [
            ("in the current folder", "found by a search for its name",
             ["cmd.exe", "/c", "ping", "-n", "1", "127.0.0.1"]),
            ("beside the host program", "started by its path",
             [windows_path(os.path.join(self.program_folder, "ping.exe")), "-n", "1", "127.0.0.1"]),
        ]
        folders = {"beside the host program": self.program_folder, "in the current folder": self.current_folder}
        for where, how, argv in cases:
            with self.subTest(where=where, how=how):
                self.plant_ping(folders[where])
                subprocess.run([self.lab.sh, "wine", self.lab.dir] + argv, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               cwd=self.current_folder, timeout=120)
                runs = self.planted_runs()
                self.assertEqual(len(runs), 1, runs)
                self.assertIn(windows_path(os.path.join(folders[where], "ping.exe")).lower(), runs[0].lower())

    def test_the_plugin_imports_nothing_that_starts_a_program(self):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", self.lab.dll], capture_output=True,
                              text=True, check=True).stdout
        imported = re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)$", dump, re.MULTILINE)
        self.assertIn("GetProcAddress", imported, "the import table was read")
        starters = [name for name in imported
                    if re.match(r"(CreateProcess|WinExec|ShellExecute)", name)]
        self.assertEqual(starters, [])

    def test_a_static_configure_never_starts_a_planted_ping(self):
        # (where the ping is planted, why, new address, result): the echo decides.
        cases = [
            ("beside the host program", "a free address", "10.231.1.61", 0),
            ("beside the host program", "an address that answers", "10.231.1.13", ADDRESS_IN_USE),
            ("in the current folder", "a free address", "10.231.1.62", 0),
            ("in the current folder", "an address that answers", "10.231.1.13", ADDRESS_IN_USE),
        ]
        folders = {"beside the host program": self.program_folder, "in the current folder": self.current_folder}
        for where, why, address, code in cases:
            with self.subTest(where=where, address=why):
                self.plant_ping(folders[where])
                self.emu.load(fleet.standard()["a"])
                found = self.host_here("init", "discover", FIND, "enumerate", f"<MACUAA>{MAC}</MACUAA>")
                records = found.of("enumerate")[0].records
                self.assertEqual(len(records), 1, found.describe())
                run = self.host_here("init", "discover", "<TIMEOUT>500</TIMEOUT>",
                                     "configure", records[0], f"<IPADDRESS>{address}</IPADDRESS>")
                self.assertEqual(run.of("configure")[0].code, code, run.describe())
                self.assertEqual(self.planted_runs(), [])
