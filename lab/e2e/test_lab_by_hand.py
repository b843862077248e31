"""A lab to try cvnt by hand, beside the suite's own lab.

- `lab.sh up --fleet demo` builds a lab of its own, loads the demo's adapters and prints the
  command that runs cvnt.exe inside it and the one that takes it down. The printed command, run
  as a person would paste it (with --json appended), finds every port of the demo's fleet; the
  printed down then leaves no namespace, directory, process or Wine server directory of that lab,
  and the suite's lab goes on running. The lab is brought up with an empty HOME and the cache
  folder in XDG_CACHE_HOME: it must copy the Wine prefix prepared there, not prepare one more.
- What `up` refuses before it builds anything (a fleet that does not exist, options without
  their value, --cli without --fleet), each leaving no lab behind.
- The one cache folder of the scripts that keep Wine prefixes (XDG_CACHE_HOME, else
  $HOME/.cache; a relative XDG_CACHE_HOME is ignored), read back from scripts/wine-prefix.sh in
  a folder where every candidate holds a base prefix, so that nothing is made.

Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

import json
import os
import shutil
import subprocess
import tempfile
import time

import fleet
from labkit import LAB_HOME, REPO, LabTestCase, lab_leftovers

LAB_SH = os.path.join(LAB_HOME, "lab.sh")
LAB_ROOT = os.environ.get("CVNT_LAB_ROOT", "/tmp")
WINE_PREFIX_SH = os.path.join(REPO, "scripts", "wine-prefix.sh")


def cache_root(env):
    """Where the scripts keep their Wine prefixes for `env`, by the rule they share."""
    xdg = env.get("XDG_CACHE_HOME", "")
    if xdg.startswith("/"):
        return os.path.join(xdg, "cvnt")
    return os.path.join(env.get("HOME") or "/root", ".cache", "cvnt")


def run_files(argv, env, timeout, cwd=None):
    """Runs argv with its output in files: a process that a Windows program starts may keep a
    pipe open long after the program has ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        p = subprocess.run(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                           timeout=timeout)
        out.seek(0)
        err.seek(0)
        return p.returncode, out.read().decode(errors="replace"), err.read().decode(errors="replace")


def proc_start(pid):
    """The start time of a living process (to tell it from a later one with its pid), or None.
    A zombie has ended: only its parent (init, for a process that lab.sh left running) has not
    reaped it yet."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return None if fields[0] in ("Z", "X") else fields[19]


def lab_processes(lab_dir):
    """Every process inside the namespaces of a lab, as (pid, start time)."""
    found = set()
    with open(os.path.join(lab_dir, "namespaces")) as f:
        for ns in f.read().split():
            out = subprocess.run(["ip", "netns", "pids", ns], capture_output=True, text=True).stdout
            found |= {(pid, proc_start(pid)) for pid in out.split()}
    return {(pid, start) for pid, start in found if start is not None}


def lab_dir_of(run_id):
    return os.path.join(LAB_ROOT, f"cvnt-lab.{run_id}")


def line_after(lines, heading):
    """The command printed on the line below `heading`."""
    for i, line in enumerate(lines[:-1]):
        if line.startswith(heading):
            return lines[i + 1].strip()
    raise AssertionError(f"no line '{heading}...' in:\n" + "\n".join(lines))


def demo_ports():
    return sorted((a["mac"], port, a["ip"]) for emu in fleet.demo().values()
                  for a in emu["adapters"] for port in a["ports"])


class UpWithFleetTests(LabTestCase):

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="cvnt-by-hand.")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def env(self):
        """The suite's environment with an empty HOME and the cache folder named by
        XDG_CACHE_HOME, unless the run names the lab's prefix itself."""
        env = {k: v for k, v in os.environ.items() if k not in ("LAB_DIR", "LAB_SH")}
        if "CVNT_LAB_WINE_TEMPLATE" not in env:
            env["XDG_CACHE_HOME"] = os.path.dirname(cache_root(os.environ))
            env["HOME"] = os.path.join(self.work, "home")
            os.makedirs(env["HOME"], exist_ok=True)
        return env

    def take_down_when_left(self, run_id):
        def down():
            lab_dir = lab_dir_of(run_id)
            if os.path.exists(lab_dir):
                subprocess.run([LAB_SH, "down", lab_dir], stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=300)
        self.addCleanup(down)

    def test_demo_fleet_answers_the_printed_command_and_down_leaves_nothing(self):
        self.require_cli()
        # cvnt.exe loads the plug-in from its own folder, as on Windows.
        cli = os.path.join(self.work, "cli", "cvnt.exe")
        os.makedirs(os.path.dirname(cli))
        shutil.copy2(self.lab.cli, cli)
        shutil.copy2(self.lab.dll, os.path.join(self.work, "cli", "cvntncf.dll"))
        env = self.env()
        run_id = "h" + os.urandom(3).hex()
        self.take_down_when_left(run_id)

        # Through a pipe, as `$(lab.sh up ...)` reads it: nothing that stays up may hold it.
        up = subprocess.run([LAB_SH, "up", "--fleet", "demo", "--id", run_id, "--cli", cli], env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        shown = f"exit: {up.returncode}\nstdout:\n{up.stdout}\nstderr:\n{up.stderr}"
        self.assertEqual(up.returncode, 0, shown)
        lines = up.stdout.splitlines()
        lab_dir = lab_dir_of(run_id)
        self.assertEqual(lines[0], f"LAB_DIR={lab_dir}", shown)
        if "CVNT_LAB_WINE_TEMPLATE" not in env:
            self.assertNotIn("preparing the Wine prefix", up.stderr, shown)
            self.assertFalse(os.path.exists(os.path.join(env["HOME"], ".cache", "cvnt")), shown)
        for mac, _, ip in demo_ports():
            self.assertIn(f"{mac} at {ip}", up.stdout, shown)
        command = line_after(lines, "Run cvnt inside the lab")
        down = line_after(lines, "Take the lab down:")

        status, out, err = run_files(["bash", "-c", command + " --json"], env, timeout=300)
        ran = f"{shown}\ncommand: {command} --json\nexit: {status}\nstdout:\n{out}\nstderr:\n{err}"
        self.assertEqual(status, 0, ran)
        found = sorted((r["MACUAA"], r["ADAPTERPORT"], r["IPADDRESS"]) for r in json.loads(out))
        self.assertEqual(found, demo_ports(), ran)

        # A command someone left running in the lab (a watch in another terminal, say): down
        # ends it with the lab.
        left = subprocess.Popen([LAB_SH, "exec", lab_dir, "emu-r", "sleep", "600"], env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.addCleanup(left.wait)
        self.addCleanup(left.kill)
        namespace = os.stat(f"/run/netns/cvnt-{run_id}-emu-r").st_ino
        for _ in range(200):   # until it has entered the namespace (ip netns exec, then sleep)
            if left.poll() is not None or os.stat(f"/proc/{left.pid}/ns/net").st_ino == namespace:
                break
            time.sleep(0.05)
        running = lab_processes(lab_dir)
        self.assertIn((str(left.pid), proc_start(left.pid)), running)
        with open(os.path.join(lab_dir, "wineprefix", "wineserver")) as f:
            server_dir = os.path.join("/tmp", f.read().strip())
        self.assertTrue(os.path.isdir(server_dir), server_dir)
        suite_server = int(open(os.path.join(self.lab.dir, "pids", "wineserver")).read())
        suite_server_start = proc_start(suite_server)

        status, out, err = run_files(["bash", "-c", down], env, timeout=300)
        self.assertEqual(status, 0, f"command: {down}\nstdout:\n{out}\nstderr:\n{err}")
        self.assertEqual(lab_leftovers(run_id), [])
        self.assertFalse(os.path.exists(lab_dir), lab_dir)
        self.assertEqual({(pid, start) for pid, start in running if proc_start(pid) == start}, set())
        self.assertFalse(os.path.exists(server_dir), server_dir)
        # The suite's own lab is untouched.
        self.assertEqual(proc_start(suite_server), suite_server_start)
        for emulator in self.lab.emulators.values():
            self.assertIn("adapters", emulator.state())

    def test_up_refuses_before_it_builds_anything(self):
        cases = [  # (arguments after "up", a word the refusal holds)
            (["--fleet", "nosuch"], "standard"),        # names the fleets there are
            (["--fleet"], "--fleet"),
            (["--fleet", "demo", "--cli"], "--cli"),
            (["--cli", "cvnt.exe"], "--fleet"),         # a cvnt.exe is only for a fleet's command
            (["--fleet", "demo", "extra"], "usage"),
        ]
        for args, word in cases:
            with self.subTest(args=args):
                run_id = "r" + os.urandom(3).hex()
                self.take_down_when_left(run_id)
                p = subprocess.run([LAB_SH, "up", "--id", run_id] + args, env=self.env(),
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
                self.assertNotEqual(p.returncode, 0, p.stdout + p.stderr)
                self.assertIn(word, p.stderr)
                self.assertNotIn("LAB_DIR=", p.stdout)
                self.assertNotIn(f"lab {run_id}", p.stderr)   # neither "is up" nor "removed"
                self.assertEqual(lab_leftovers(run_id), [])
                self.assertFalse(os.path.exists(lab_dir_of(run_id)))


class CacheRootTests(LabTestCase):

    def test_wine_prefix_sh_keeps_its_base_in_the_one_cache_folder(self):
        work = tempfile.mkdtemp(prefix="cvnt-cache.")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        home, xdg, relative = (os.path.join(work, n) for n in ("home", "xdg", "rel"))
        # A base "prepared" at every place a rule could pick, so that the script makes none.
        for root in (os.path.join(xdg, "cvnt"), os.path.join(home, ".cache", "cvnt"),
                     os.path.join(relative, "cvnt")):
            os.makedirs(os.path.join(root, "wineprefix-base"))
            open(os.path.join(root, "wineprefix-base", "system.reg"), "w").close()
        cases = [  # (XDG_CACHE_HOME or None for unset, the folder of the base)
            (xdg, os.path.join(xdg, "cvnt")),
            (None, os.path.join(home, ".cache", "cvnt")),
            ("", os.path.join(home, ".cache", "cvnt")),
            ("rel", os.path.join(home, ".cache", "cvnt")),   # relative: ignored
        ]
        for value, folder in cases:
            with self.subTest(XDG_CACHE_HOME=value):
                env = {k: v for k, v in os.environ.items()
                       if k not in ("XDG_CACHE_HOME", "CVNT_WINE_BASE")}
                env["HOME"] = home
                if value is not None:
                    env["XDG_CACHE_HOME"] = value
                self.assertEqual(cache_root(env), folder)
                status, out, err = run_files(["bash", WINE_PREFIX_SH, "base"], env, timeout=60, cwd=work)
                self.assertEqual(status, 0, err)
                self.assertEqual(out.strip(), os.path.join(folder, "wineprefix-base"))
