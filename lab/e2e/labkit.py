"""Access to a running lab for the end-to-end tests and the figure script.

Lab           the lab described by $LAB_DIR/lab.json (built by lab.sh)
Emulator      control of one adapter emulator (Unix socket: no network traffic)
Lab.host()    runs cvnthost.exe under Wine in the lab host namespace and parses its output
Lab.wine_on_console()  runs a Windows program there with a terminal, so that it has a console
Lab.probe()   runs probe.py (a plain Python client) in a lab namespace
LabTestCase   the base of the tests: cvnt() runs cvnt.exe, packets() reads the configuration
              packets the emulators received
one_test_per_row makes a table of cases into one test per row
measures_time marks the tests whose checks are about time: they run alone (run_e2e.py)
runs_long     marks a test of minutes, which run_e2e.py starts first
AbsentRange   a range of absent hosts routed into the router and dropped there, for sweeps
"""

import collections
import fcntl
import json
import os
import pty
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import fleet

HERE = os.path.dirname(os.path.abspath(__file__))
LAB_HOME = os.path.dirname(HERE)
REPO = os.path.dirname(LAB_HOME)
PY = "/usr/bin/python3"
DEFAULT_DLL = os.path.join(REPO, "build", "win", "src", "cvntncf.dll")
DEFAULT_HOST_EXE = os.path.join(REPO, "build", "win", "tools", "host", "cvnthost.exe")
DEFAULT_CLI = os.path.join(REPO, "build", "win", "tools", "cli", "cvnt.exe")
# The id of the test that runs now (set by run_e2e.py), for the notes of note_retry.
current_test = None


class LabError(Exception):
    pass


def measures_time(item):
    """Marks a test, or a class of tests, whose checks are about time: a duration, the gap
    between two queries, or replies that must all arrive within one pass (a burst, a flood, a
    sweep). run_e2e.py runs these in a lab of their own after the others, while nothing else
    runs, so that their time-outs are not crowded by the labs that run side by side."""
    item.measures_time = True
    return item


def runs_long(item):
    """Marks a test that takes minutes (it waits out a wait of the plug-in's own): run_e2e.py
    starts it first, so that the labs that run side by side end at about the same time."""
    item.runs_long = True
    return item


def note_retry(test, kind, status, output):
    """Appends a retry to the file named by $CVNT_RETRY_LOG (one JSON object a line), which
    scripts/test.sh lists at the end of its run."""
    path = os.environ.get("CVNT_RETRY_LOG")
    if not path:
        return
    with open(path, "a") as f:
        f.write(json.dumps({"test": test, "kind": kind, "status": status, "output": output[-4000:]}) + "\n")


def windows_path(path):
    """A Linux path as Wine's drive Z: shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class OpResult:
    def __init__(self, op):
        self.op = op
        self.code = None
        self.ms = None
        self.us = None  # the same in microseconds
        self.records = []
        self.texts = []
        self.needed = None
        self.errors = []

    def __repr__(self):
        return f"<{self.op} code={self.code} ms={self.ms} records={len(self.records)}>"


class HostRun:
    """The parsed output of one cvnthost process."""

    def __init__(self, argv, returncode, stdout, stderr):
        self.argv, self.returncode, self.stdout, self.stderr = argv, returncode, stdout, stderr
        self.results = []
        self.stats = []
        pending = None
        for line in stdout.splitlines():
            word, _, rest = line.partition(" ")
            if pending is None:
                pending = OpResult(None)
            if word == "RECORD":
                pending.records.append(rest)
            elif word == "TEXT":
                pending.texts.append(rest)
            elif word == "NEEDED":
                pending.needed = int(rest.split()[1])
            elif word == "ERROR":
                pending.errors.append(rest)
            elif word == "STATS":
                f = rest.split()
                self.stats.append({f[i]: int(f[i + 1]) for i in range(0, len(f) - 1, 2)})
            elif word == "RESULT":
                op, code, ms, *more = rest.split()
                pending.op, pending.code, pending.ms = op, int(code), int(ms)
                pending.us = int(more[0]) if more else 1000 * int(ms)
                self.results.append(pending)
                pending = None

    def of(self, op):
        return [r for r in self.results if r.op == op]

    def describe(self):
        return (f"argv: {self.argv!r}\nexit: {self.returncode}\nstdout:\n{self.stdout[-4000:]}\n"
                f"stderr:\n{self.stderr[-2000:]}")


class Emulator:
    def __init__(self, lab, name, info):
        self.lab, self.name, self.info = lab, name, info
        self.control = info["control"]
        self._loads = 0

    def request(self, req, timeout=30):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(timeout)
            s.connect(self.control)
            s.sendall(json.dumps(req).encode() + b"\n")
            buf = b""
            while not buf.endswith(b"\n"):
                chunk = s.recv(1 << 20)
                if not chunk:
                    break
                buf += chunk
        answer = json.loads(buf.decode())
        if not answer.get("ok"):
            raise LabError(f"emulator {self.name}: {answer.get('error')}")
        return answer

    def load(self, config):
        """Writes the configuration to a file in the lab directory and has the emulator load it."""
        self._loads += 1
        path = os.path.join(self.lab.dir, "configs", f"emu-{self.name}-{self._loads}.json")
        with open(path, "w") as f:
            json.dump(config, f, indent=1)
        return self.request({"cmd": "load", "path": path})

    def try_load(self, config):
        try:
            self.load(config)
            return None
        except LabError as e:
            return str(e)

    def state(self):
        return self.request({"cmd": "state"})["state"]

    def state_file(self):
        with open(self.info["state"]) as f:
            return json.load(f)

    def clear(self):
        self.request({"cmd": "clear"})

    def adapter(self, mac, state=None):
        for a in (state or self.state())["adapters"]:
            if a["mac"] == mac:
                return a
        raise LabError(f"emulator {self.name} has no adapter {mac}")


class Lab:
    def __init__(self, lab_dir=None):
        self.dir = lab_dir or os.environ.get("LAB_DIR")
        if not self.dir or not os.path.exists(os.path.join(self.dir, "lab.json")):
            raise LabError("no lab: run inside 'lab/lab.sh run' (LAB_DIR not set)")
        with open(os.path.join(self.dir, "lab.json")) as f:
            self.info = json.load(f)
        self.sh = self.info["lab_sh"]
        self.id = self.info["id"]
        self.emulators = {n: Emulator(self, n, s) for n, s in self.info["emulators"].items()}
        self.dll = os.environ.get("CVNT_DLL", DEFAULT_DLL)
        self.host_exe = os.environ.get("CVNT_HOST_EXE", DEFAULT_HOST_EXE)
        self.cli = os.environ.get("CVNT_CLI", DEFAULT_CLI)

    def ns(self, node):
        return self.info["namespaces"][node]

    def emu(self, name):
        return self.emulators[name]

    # --- processes inside the lab ---

    @staticmethod
    def _run(argv, timeout, binary=False):
        # Output goes through files, not pipes: a process that a Windows program starts may keep
        # a pipe open long after the program itself has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            p = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                               timeout=timeout)
            out.seek(0)
            err.seek(0)
            data = out.read()
            return (p.returncode, data if binary else data.decode(errors="replace"),
                    err.read().decode(errors="replace"))

    def exec(self, node, argv, timeout=60):
        return self._run([self.sh, "exec", self.dir, node] + list(argv), timeout)

    def probe(self, node, *args, timeout=60):
        rc, out, err = self.exec(node, [PY, os.path.join(HERE, "probe.py"), "--netns", self.ns(node),
                                        "--outer", str(self.info["outer_netns_inode"])]
                                 + [str(a) for a in args], timeout=timeout)
        if rc != 0:
            raise LabError(f"probe {args!r} failed ({rc}): {err.strip()}")
        return json.loads(out)

    def wine_command(self, argv):
        """The command that runs the Windows program `argv` in the host namespace, for a test
        that starts it itself (subprocess.Popen) to act on it while it runs."""
        return [self.sh, "wine", self.dir] + list(argv)

    def wine(self, argv, timeout=120, binary=False):
        """Runs a Windows program in the host namespace: (status, standard output as text, or
        as bytes when binary, standard error as text). Now and then Wine fails to start a
        program at all: it exits at once with a failure, having printed nothing. Such a run is
        run once more, and noted (note_retry); a program that printed anything is never run
        again here."""
        command = self.wine_command(argv)
        status, out, err = self._run(command, timeout, binary)
        if status != 0 and not out and not err:
            note_retry(current_test or "lab", "start",
                       status, f"{' '.join(map(str, argv))}: exit {status}, printed nothing")
            status, out, err = self._run(command, timeout, binary)
        return status, out, err

    def wine_on_console(self, argv, timeout=120, columns=400):
        """Runs a Windows program as wine() does, with a terminal (a pseudo-terminal `columns`
        wide) as its standard input and output, so that Wine gives it a console and draws that
        console on the terminal; standard error goes to a file. Returns the exit status, what the
        terminal received (Wine's own cursor and erase sequences included) and standard error."""
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
        received = bytearray()
        with tempfile.TemporaryFile() as err:
            try:
                p = subprocess.Popen([self.sh, "wine", self.dir] + list(argv), stdin=slave, stdout=slave,
                                     stderr=err)
            finally:
                os.close(slave)
            deadline = time.monotonic() + timeout
            try:
                # Until the terminal's last writer has closed it (EIO), within the bound.
                while True:
                    left = deadline - time.monotonic()
                    if left <= 0:
                        p.kill()
                        raise subprocess.TimeoutExpired(argv, timeout)
                    ready, _, _ = select.select([master], [], [], min(left, 1.0))
                    if not ready:
                        if p.poll() is not None and not select.select([master], [], [], 0.5)[0]:
                            break
                        continue
                    try:
                        chunk = os.read(master, 65536)
                    except OSError:
                        break
                    if not chunk:
                        break
                    received += chunk
                status = p.wait(timeout=max(deadline - time.monotonic(), 1))
            finally:
                os.close(master)
            err.seek(0)
            return status, received.decode(errors="replace"), err.read().decode(errors="replace")

    def host(self, *ops, timeout=300, dll=None):
        """Runs cvnthost with the plug-in and the given operations (strings)."""
        if not os.path.exists(self.host_exe):
            raise LabError(f"host program not found: {self.host_exe}")
        argv = [self.host_exe, windows_path(dll or self.dll)] + [str(o) for o in ops]
        rc, out, err = self.wine(argv, timeout=timeout)
        return HostRun(argv, rc, out, err)


def excerpt(text, head=4000, tail=2000):
    """A long output shortened for a failure's message: its beginning and its end."""
    if len(text) <= head + tail:
        return text
    gap = f"\n[... {len(text) - head - tail} more ...]\n"
    return text[:head] + (gap.encode() if isinstance(text, bytes) else gap) + text[-tail:]


class CvntRun(collections.namedtuple("CvntRun", "status out err report")):
    """One run of cvnt.exe: its exit status, standard output (text, or bytes), standard error and
    a report of the run for a failure's message. It unpacks as (status, out, err, report);
    `argv` is the program's command line and `seconds` the run's wall time, Wine's start
    included."""

    def __new__(cls, argv, status, out, err, seconds):
        shown = repr(excerpt(out)) if isinstance(out, bytes) else excerpt(out)
        report = (f"argv: {argv!r}\nexit: {status}\nseconds: {seconds:.1f}\nstdout:\n{shown}\n"
                  f"stderr:\n{excerpt(err)}")
        run = super().__new__(cls, status, out, err, report)
        run.argv, run.seconds = argv, seconds
        return run


# A block of addresses that no lab subnet holds: a sweep of it asks hosts that do not exist.
ABSENT_RANGE = "10.250.0.0/18"


class AbsentRange:
    """`with AbsentRange(lab):` routes ABSENT_RANGE from the host namespace into the router, which
    drops it (a blackhole route: without one the router answers every query with "net
    unreachable"), and takes both routes away afterwards. Before anything is routed it checks
    that neither namespace has a default route, so that nothing of a sweep can leave the lab."""

    def __init__(self, lab, network=ABSENT_RANGE):
        self.lab, self.network = lab, network

    def _ip(self, node, *args):
        rc, out, err = self.lab.exec(node, ["ip", "-4"] + list(args))
        if rc != 0:
            raise LabError(f"ip {' '.join(args)} in {node}: {err.strip()}")
        return out

    def __enter__(self):
        for node in ("host", "router"):
            routes = self._ip(node, "route", "show", "table", "all")
            if any(line.split()[:1] == ["default"] for line in routes.splitlines()):
                raise LabError(f"the lab's {node} namespace has a default route:\n{routes}")
        self._ip("router", "route", "add", "blackhole", self.network)
        self._ip("host", "route", "add", self.network, "via", self.lab.info["router"]["b"])
        return self

    def __exit__(self, *exc):
        self.lab.exec("host", ["ip", "-4", "route", "del", self.network])
        self.lab.exec("router", ["ip", "-4", "route", "del", "blackhole", self.network])
        return False


class LabTestCase(unittest.TestCase):
    """Base of the end-to-end tests: one lab for the whole run."""

    lab = None
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        if LabTestCase.lab is None:
            LabTestCase.lab = Lab()

    def require_dll(self):
        if not os.path.exists(self.lab.dll):
            self.fail(f"plug-in DLL not built: {self.lab.dll}")

    def require_cli(self):
        """Skips a test of the console program when it has not been built; the plug-in must be."""
        if not os.path.exists(self.lab.cli):
            self.skipTest(f"cvnt.exe not built: {self.lab.cli}")
        self.require_dll()

    def cvnt_argv(self, *args, dll=None):
        """The command line of cvnt.exe with the plug-in under test (or `dll`) and `args`."""
        return [self.lab.cli, "--dll", windows_path(dll or self.lab.dll)] + list(args)

    def cvnt(self, *args, timeout=400, dll=None, binary=False):
        """Runs cvnt.exe with `args` in the host namespace and waits for its end (`timeout` is
        a bound against hangs only); standard output as bytes when `binary`. A CvntRun."""
        argv = self.cvnt_argv(*args, dll=dll)
        started = time.monotonic()
        status, out, err = self.lab.wine(argv, timeout=timeout, binary=binary)
        return CvntRun(argv, status, out, err, time.monotonic() - started)

    def start_cvnt(self, *args, stdout, stderr):
        """Starts cvnt.exe with `args` in the host namespace, for a test that acts while it
        runs (a Ctrl-C is send_signal(signal.SIGINT), which Wine hands to the console control
        handler); its output goes to the files `stdout` and `stderr`."""
        return subprocess.Popen(self.lab.wine_command(self.cvnt_argv(*args)), stdin=subprocess.DEVNULL,
                                stdout=stdout, stderr=stderr)

    def packets(self):
        """The configuration packets that the emulators received, emulator by emulator."""
        return [p for emu in self.lab.emulators.values() for p in emu.state()["config_log"]]

    def use_standard_fleet(self):
        """Loads fleet.standard() into every emulator, which forgets what it was sent."""
        config = fleet.standard()
        for name, emu in self.lab.emulators.items():
            emu.load(config[name])
            emu.clear()

    def file_in_lab(self, name, data):
        """A file of the test's in the lab's folder, removed after the test."""
        path = os.path.join(self.lab.dir, f"{os.getpid()}-{name}")
        with open(path, "wb") as f:
            f.write(data)
        self.addCleanup(os.remove, path)
        return path

    def add_host_names(self, names):
        """Adds NAME -> ADDRESS entries to the hosts file of the lab's host namespace, the one place
        where its programs look names up, for the test's duration."""
        path = self.lab.info["host"]["hosts_file"]
        with open(path) as f:
            before = f.read()

        def restore():
            with open(path, "w") as f:
                f.write(before)

        self.addCleanup(restore)
        with open(path, "a") as f:
            f.writelines(f"{address} {name}\n" for name, address in names.items())

    def host_ok(self, *ops, **kw):
        """Runs the host program and checks that it ran and that the plug-in kept the buffer
        protocol."""
        self.require_dll()
        run = self.lab.host(*ops, **kw)
        self.assertEqual(run.returncode, 0, run.describe())
        self.assertEqual(len(run.results), sum(1 for o in ops if o in OPS_WITH_RESULT),
                         "not every operation finished:\n" + run.describe())
        for r in run.results:
            self.assertEqual(r.errors, [], f"{r.op}: buffer protocol broken\n" + run.describe())
        return run


OPS_WITH_RESULT = {"init", "uninit", "discover", "enumerate", "configure", "resolve", "register",
                   "sleep", "stats", "sample"}


def one_test_per_row(rows):
    """A class decorator that makes a table of cases into tests: for each row (a namedtuple with a
    `name`) a method test_<name> that runs the class's check(row); a row whose `runs_long` is
    true is marked runs_long. Each row is then a test of its own, which the labs run side by
    side, a failure names and runs again alone, and -k selects."""
    def decorate(cls):
        for row in rows:
            name = f"test_{row.name}"
            if hasattr(cls, name):
                raise LabError(f"{cls.__name__}: two tests named {name}")

            def test(self, row=row):
                self.check(row)
            test.__name__, test.__qualname__ = name, f"{cls.__qualname__}.{name}"
            setattr(cls, name, runs_long(test) if getattr(row, "runs_long", False) else test)
        return cls
    return decorate


# --- running a script inside a lab of its own ---

def build_host_exe(workdir):
    out = os.path.join(workdir, "cvnthost.exe")
    src = os.path.join(REPO, "tools", "host", "cvnthost.cpp")
    subprocess.run(["x86_64-w64-mingw32-g++-posix", "-std=c++17", "-O2", "-static", "-Wall",
                    "-Wextra", "-Werror", src, "-o", out], check=True)
    return out


def lab_root():
    """Where lab.sh puts the labs' directories."""
    return os.environ.get("CVNT_LAB_ROOT") or "/tmp"


def lab_leftovers(run_id):
    out = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    left = [line.split()[0] for line in out.splitlines() if line.startswith(f"cvnt-{run_id}-")]
    lab_dir = os.path.join(lab_root(), f"cvnt-lab.{run_id}")
    if os.path.exists(lab_dir):
        left.append(lab_dir)
    return left


def run_in_new_lab(script, args, dll=None, host_exe=None, run_id=None):
    """Runs `script args` (with CVNT_LAB_INSIDE=1) inside a new lab and returns its exit status.
    The script sees copies of the plug-in, the host program and cvnt.exe, so that a rebuild
    meanwhile does not change what it works with. Afterwards checks that the lab left nothing behind."""
    if os.geteuid() != 0:
        sys.exit(f"{os.path.basename(script)}: must run as root")
    run_id = run_id or os.urandom(3).hex()
    workdir = tempfile.mkdtemp(prefix="cvnt-run.")
    try:
        host_exe = host_exe or DEFAULT_HOST_EXE
        if not os.path.exists(host_exe):
            print(f"{host_exe} not built; compiling it for this run", flush=True)
            host_exe = build_host_exe(workdir)
        dll = os.path.abspath(dll or DEFAULT_DLL)
        run_dll = os.path.join(workdir, "dll", os.path.basename(dll))
        os.makedirs(os.path.dirname(run_dll))
        if os.path.exists(dll):
            shutil.copy2(dll, run_dll)
        else:
            print(f"plug-in not built: {dll}", flush=True)
        run_host = os.path.join(workdir, "host", "cvnthost.exe")
        os.makedirs(os.path.dirname(run_host))
        shutil.copy2(host_exe, run_host)
        # The console program ($CVNT_CLI), when built; its tests skip without it (and name it).
        run_cli = os.path.abspath(os.environ.get("CVNT_CLI", DEFAULT_CLI))
        if os.path.exists(run_cli):
            cli, run_cli = run_cli, os.path.join(workdir, "cli", "cvnt.exe")
            os.makedirs(os.path.dirname(run_cli))
            shutil.copy2(cli, run_cli)
        env = dict(os.environ, CVNT_LAB_INSIDE="1", CVNT_HOST_EXE=run_host, CVNT_DLL=run_dll,
                   CVNT_CLI=run_cli, PYTHONDONTWRITEBYTECODE="1")
        cmd = [os.path.join(LAB_HOME, "lab.sh"), "run", "--id", run_id, "--",
               PY, os.path.abspath(script)] + list(args)
        status = subprocess.call(cmd, env=env, stdin=subprocess.DEVNULL)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    left = lab_leftovers(run_id)
    if left:
        print(f"the lab left traces behind: {left}", file=sys.stderr)
        status = status or 1
    return status


def inside_lab():
    return os.environ.get("CVNT_LAB_INSIDE") == "1" and bool(os.environ.get("LAB_DIR"))
