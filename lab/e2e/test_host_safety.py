"""What the plug-in starts and loads inside the service's process, checked under Wine in the lab
host.

The in-use test of a static Configure asks the system's ICMP echo API and starts no program. A
program named ping.exe is planted beside the host program and in its current folder, where a
search for "ping" finds it first; it ends at once, as a ping of an answering address would, and
would make a free address look taken (1227). It must never run, and the plug-in must not even
import a function that starts a program.

The service's client library, and the libraries it imports, come only from the plug-in's folder,
the host program's folder and the system folder; a library planted in the current folder never
runs. A plug-in in a folder whose name the ANSI code page cannot write still finds its client
library.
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


STANDINS = os.environ.get("CVNT_STANDINS", os.path.join(REPO, "build", "win", "tests", "standins"))
REGISTER = "<RemoteSubnets>10.5.0.0:255.255.0.0;</RemoteSubnets>"
CYRILLIC = "\u043c\u043e\u0434\u0443\u043b\u044c"   # outside the prefix's ANSI code page (1252)


class ClientLibraryTests(LabTestCase):
    """Where RegisterRemoteSubnets finds the service's client library, and what that library may
    import, through the host program in folders of the test's own: the host program in
    "program", started in "current", the plug-in in a folder of the case's naming.

    The stand-ins (tests/standins): syspcmc.dll imports iphlpapi.dll and version.dll, which a
    real client library imports too; plntpcmc.dll imports cvntplant.dll, which records in the
    log that its code ran. Each is copied as cvntpcmc.dll.
    """

    def setUp(self):
        self.require_dll()
        for name in ("cvntpcmc.dll", "syspcmc.dll", "plntpcmc.dll", "cvntplant.dll"):
            if not os.path.exists(os.path.join(STANDINS, name)):
                self.fail(f"stand-in not built: {os.path.join(STANDINS, name)}")
        self.work = tempfile.mkdtemp(prefix="client.", dir=self.lab.dir)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def register(self, plugin_folder, library, library_at, plant_at=None):
        """Runs RegisterRemoteSubnets once in fresh folders; returns its code and the log lines."""
        case = tempfile.mkdtemp(dir=self.work)
        folders = {"plugin": os.path.join(case, plugin_folder),
                   "program": os.path.join(case, "program"),
                   "current": os.path.join(case, "current")}
        for folder in folders.values():
            os.makedirs(folder)
        shutil.copy2(self.lab.dll, os.path.join(folders["plugin"], "cvntncf.dll"))
        host_exe = os.path.join(folders["program"], "cvnthost.exe")
        shutil.copy2(self.lab.host_exe, host_exe)
        shutil.copy2(os.path.join(STANDINS, library), os.path.join(folders[library_at], "cvntpcmc.dll"))
        if plant_at:
            shutil.copy2(os.path.join(STANDINS, "cvntplant.dll"), os.path.join(folders[plant_at], "cvntplant.dll"))
        log = os.path.join(case, "calls.log")
        env = dict(os.environ, CVNT_PCMC_LOG=windows_path(log), CVNT_PCMC_LOG_FILE="1")
        argv = [self.lab.sh, "wine", self.lab.dir, host_exe,
                windows_path(os.path.join(folders["plugin"], "cvntncf.dll")), "register", REGISTER]
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            p = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                               cwd=folders["current"], env=env, timeout=120)
            out.seek(0)
            err.seek(0)
            run = HostRun(argv, p.returncode, out.read().decode(errors="replace"),
                          err.read().decode(errors="replace"))
        self.assertEqual(run.returncode, 0, run.describe())
        lines = []
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        served = lambda where: windows_path(os.path.join(folders[where], "cvntpcmc.dll"))
        planted = lambda where: windows_path(os.path.join(folders[where], "cvntplant.dll"))
        return run.of("register")[0].code, lines, served, planted

    def test_the_client_library_and_its_imports_come_from_its_folder_and_the_system_folder(self):
        # (plug-in folder, stand-in, where it lies, where its planted import lies, result)
        cases = [
            ("plugin", "syspcmc.dll", "program", None, 0),
            ("plugin", "syspcmc.dll", "plugin", None, 0),
            ("plugin", "plntpcmc.dll", "plugin", "current", 126),
            ("plugin", "plntpcmc.dll", "program", "current", 126),
            ("plugin", "plntpcmc.dll", "plugin", "plugin", 0),
            (CYRILLIC, "cvntpcmc.dll", "plugin", None, 0),
        ]
        for plugin_folder, library, library_at, plant_at, code in cases:
            with self.subTest(plugin=plugin_folder, library=library, at=library_at, plant=plant_at):
                result, lines, served, planted = self.register(plugin_folder, library, library_at, plant_at)
                self.assertEqual(result, code, lines)
                if code != 0:
                    self.assertEqual(lines, [])   # nothing of the library or its import ran
                    continue
                expected = [f"PlantedLibrary ran file={planted(plant_at)}"] if plant_at else []
                expected += [f"PcmInitialize file={served(library_at)}", "PcmGetClientId id=0 host=",
                             "PcmDiscovery id=4711 transport=NETWORK_TRANSPORT parameters=", "PcmUninitialize"]
                self.assertEqual(lines, expected)
