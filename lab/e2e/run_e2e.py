#!/usr/bin/python3
"""End-to-end tests of the plug-in in the network lab.

    /usr/bin/python3 lab/e2e/run_e2e.py [--dll PATH] [--host-exe PATH] [-k PATTERN]
                                        [--labs N|auto] [--timed | --untimed] [TEST ...]

Runs every test_*.py of this directory (or the named tests, e.g.
test_discovery.RemoteSubnetTests) in labs built by lab/lab.sh, removes each lab whatever
happens, checks that nothing of it is left, and exits non-zero on any failure. Runs as root.

With --labs N, N labs run side by side, each taking the next test from one queue (the tests of a
class with a setUpClass of its own, which they share, are taken together).
The tests marked with labkit.measures_time (checks about time: durations, gaps between
queries, bursts that must arrive within a pass) then run in one lab of their own, while no
other lab of this run is up, so that their time-outs are not crowded. --untimed runs only the
others and --timed only these. A test that fails is run once more, in a fresh lab; one that
passes then is listed at the end with what its first run printed (and counts as passed).

The plug-in defaults to build/win/src/cvntncf.dll and the host program to
build/win/tools/host/cvnthost.exe; the host program is compiled into a temporary directory when
it has not been built.
"""

import argparse
import fcntl
import io
import json
import os
import shutil
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import labkit  # noqa: E402


# --- which tests, in which groups ---

def flatten(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from flatten(item)
        else:
            yield item


def load_tests(names, patterns):
    loader = unittest.TestLoader()
    if patterns:
        loader.testNamePatterns = [f"*{p}*" for p in patterns]
    if names:
        suite = loader.loadTestsFromNames(names)
    else:
        suite = loader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    return list(flatten(suite))


def marked(test, mark):
    method = getattr(test, getattr(test, "_testMethodName", ""), None)
    return bool(getattr(method, mark, False) or getattr(type(test), mark, False))


def measures_time(test):
    return marked(test, "measures_time")


def shares_state(cls):
    """A class that prepares something for all of its tests (a setUpClass of its own)."""
    return any("setUpClass" in vars(c) for c in cls.__mro__ if issubclass(c, unittest.TestCase)
               and c not in (labkit.LabTestCase, unittest.TestCase))


def groups_of(tests):
    """What one lab runs at a time, in the order of the loader: each test on its own, so that
    the labs share the work of a long class, but the tests of a class that prepares something
    for all of them together; those marked runs_long first."""
    groups = {}
    for test in tests:
        cls = type(test)
        key = f"{cls.__module__}.{cls.__qualname__}" if shares_state(cls) else test.id()
        groups.setdefault(key, []).append(test.id())
    # The tests of minutes first: a lab that took one last would end minutes after the others.
    by_id = {t.id(): t for t in tests}
    return sorted(groups.values(), key=lambda ids: not any(marked(by_id[i], "runs_long") for i in ids))


# --- inside a lab: the worker that takes classes from the queue ---

class TimedResult(unittest.TextTestResult):
    """A text result that also keeps, for every test, its outcome, time and report."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.records = []
        self._started = None

    def startTest(self, test):
        labkit.current_test = test.id()
        self._started = time.monotonic()
        super().startTest(test)

    def _record(self, test, outcome, report=""):
        seconds = time.monotonic() - self._started if self._started else 0.0
        self.records.append({"id": test.id(), "outcome": outcome, "seconds": round(seconds, 2),
                             "report": report})

    def addSuccess(self, test):
        super().addSuccess(test)
        self._record(test, "passed")

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._record(test, "failed", self.failures[-1][1])

    def addError(self, test, err):
        super().addError(test, err)
        # An error of setUpClass or of a module's import comes with a stand-in for the test.
        self._record(test, "failed", self.errors[-1][1])

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self._record(test, "skipped", reason)

    def addExpectedFailure(self, test, err):
        super().addExpectedFailure(test, err)
        self._record(test, "passed")

    def addUnexpectedSuccess(self, test):
        super().addUnexpectedSuccess(test)
        self._record(test, "failed", "unexpected success")

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            report = (self.failures if issubclass(err[0], test.failureException) else self.errors)[-1][1]
            self._record(subtest, "failed", report)


class Queue:
    """The groups of a run, in a directory that every lab of the run sees: groups.json, the next
    index in 'next' (taken under a lock), and what each group did in results/N.json."""

    def __init__(self, directory):
        self.dir = directory

    @classmethod
    def create(cls, groups):
        directory = tempfile.mkdtemp(prefix="cvnt-e2e-queue.")
        os.makedirs(os.path.join(directory, "results"))
        with open(os.path.join(directory, "groups.json"), "w") as f:
            json.dump(groups, f)
        with open(os.path.join(directory, "next"), "w") as f:
            f.write("0")
        return cls(directory)

    def groups(self):
        with open(os.path.join(self.dir, "groups.json")) as f:
            return json.load(f)

    def take(self):
        with open(os.path.join(self.dir, "next"), "r+") as f:
            fcntl.flock(f, fcntl.LOCK_EX)
            index = int(f.read() or 0)
            f.seek(0)
            f.write(str(index + 1))
            f.truncate()
        return index

    def print_block(self, text):
        """Writes one group's report to standard output whole, not interleaved with another lab's."""
        with open(os.path.join(self.dir, "print.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            sys.stdout.write(text)
            sys.stdout.flush()

    def write_result(self, index, result):
        path = os.path.join(self.dir, "results", f"{index}.json")
        with open(path + ".tmp", "w") as f:
            json.dump(result, f)
        os.replace(path + ".tmp", path)

    def results(self):
        out = []
        for index in range(len(self.groups())):
            path = os.path.join(self.dir, "results", f"{index}.json")
            if os.path.exists(path):
                with open(path) as f:
                    out.append(json.load(f))
            else:
                out.append(None)
        return out

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def work(queue_dir):
    """Runs groups from the queue in this lab until the queue is empty."""
    queue = Queue(queue_dir)
    groups = queue.groups()
    loader = unittest.TestLoader()
    lab = os.environ.get("LAB_DIR", "")
    while True:
        index = queue.take()
        if index >= len(groups):
            return 0
        stream = io.StringIO()
        started = time.monotonic()
        result = TimedResult(unittest.runner._WritelnDecorator(stream), True, 2)
        try:
            loader.loadTestsFromNames(groups[index]).run(result)
        except Exception as e:  # a failure of the runner itself: the whole group failed
            result.records.append({"id": groups[index][0], "outcome": "failed", "seconds": 0,
                                   "report": f"{type(e).__name__}: {e}"})
        seconds = time.monotonic() - started
        for error in result.errors + result.failures:
            stream.write(f"\n{'=' * 70}\n{result.getDescription(error[0])}\n{'-' * 70}\n{error[1]}")
        queue.write_result(index, {"tests": result.records, "seconds": round(seconds, 2), "lab": lab})
        queue.print_block(f"[lab {os.path.basename(lab)}, {seconds:.1f} s] {group_name(groups[index])}\n"
                          + stream.getvalue())


def unit_of(record_id):
    """What a failed record reruns: ("class", "module.Class") for an error of setUpClass or
    tearDownClass, else ("test", its test id) (a failed subtest reruns its whole test)."""
    first, _, rest = record_id.partition(" ")
    if first in ("setUpClass", "tearDownClass") and rest.startswith("("):
        return ("class", rest.strip("()"))
    return ("test", first)


def group_name(ids):
    return ids[0] if len(ids) == 1 else ids[0].rsplit(".", 1)[0]


# --- outside: labs side by side ---

def run_labs(queue, count, args, base_id):
    """Runs `count` labs on the queue at once; the exit status of each."""
    statuses = [None] * count
    passed = ["--worker", queue.dir]

    def one(i):
        run_id = base_id if count == 1 else f"{base_id}{i}"
        statuses[i] = labkit.run_in_new_lab(__file__, passed, dll=args.dll, host_exe=args.host_exe,
                                            run_id=run_id)

    threads = [threading.Thread(target=one, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return statuses


def run_phase(name, groups, count, args, base_id):
    """Runs the groups in `count` labs; returns the records of every test and whether every lab
    ended well (built, ran, removed without traces)."""
    if not groups:
        return [], True, []
    count = max(1, min(count, len(groups)))
    queue = Queue.create(groups)
    started = time.monotonic()
    print(f"run_e2e: {name}: {sum(len(g) for g in groups)} tests in {len(groups)} groups, "
          f"{count} lab{'s' if count > 1 else ''} at once", flush=True)
    try:
        statuses = run_labs(queue, count, args, base_id)
        results = queue.results()
    finally:
        queue.remove()
    records, timings = [], []
    for ids, result in zip(groups, results):
        if result is None:  # never run: its lab did not come up
            records += [{"id": i, "outcome": "failed", "seconds": 0, "report": "not run: no lab ran it"} for i in ids]
            continue
        records += result["tests"]
        timings.append((result["seconds"], group_name(ids)))
    print(f"run_e2e: {name}: {time.monotonic() - started:.0f} s", flush=True)
    return records, all(s == 0 for s in statuses), sorted(timings, reverse=True)


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    p.add_argument("--dll")
    p.add_argument("--host-exe")
    p.add_argument("--id", help="the start of the labs' run ids, 1 to 5 lower-case letters or digits (default: random)")
    p.add_argument("-k", action="append", help="only tests whose name contains this")
    p.add_argument("--labs", default="1",
                   help="labs side by side for the tests that do not measure time (auto: one per core, 8 at most)")
    part = p.add_mutually_exclusive_group()
    part.add_argument("--timed", action="store_true", help="only the tests that measure time")
    part.add_argument("--untimed", action="store_true", help="only the tests that do not")
    p.add_argument("--worker", help=argparse.SUPPRESS)
    p.add_argument("tests", nargs="*")
    return p.parse_args()


# Labs that --labs auto builds at most. Each holds a copy of the Wine prefix (0.7 GB) while it
# runs, and with eight the longest test (minutes) already bounds the run.
AUTO_LABS = 8


def lab_count(text):
    if text == "auto":
        return min(len(os.sched_getaffinity(0)), AUTO_LABS)
    if not text.isdigit() or int(text) < 1:
        sys.exit(f"run_e2e: --labs takes a number or auto, not {text!r}")
    return int(text)


def main():
    args = parse_args()
    if args.worker:
        if not labkit.inside_lab():
            sys.exit("run_e2e: --worker runs inside a lab only")
        sys.exit(work(args.worker))
    count = lab_count(args.labs)
    tests = load_tests(args.tests, args.k)
    if args.dll:
        args.dll = os.path.abspath(args.dll)
    dll = args.dll or labkit.DEFAULT_DLL
    print(f"run_e2e: plug-in {dll}{'' if os.path.exists(dll) else ' (missing)'}", flush=True)
    base_id = args.id or os.urandom(2).hex()
    workdir = tempfile.mkdtemp(prefix="cvnt-e2e.")
    try:
        # The host program, compiled once for every lab of the run when it has not been built.
        if not os.path.exists(args.host_exe or labkit.DEFAULT_HOST_EXE):
            print(f"{args.host_exe or labkit.DEFAULT_HOST_EXE} not built; compiling it for this run", flush=True)
            args.host_exe = labkit.build_host_exe(workdir)
        return run(args, tests, count, base_id)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def run(args, tests, count, base_id):
    timed = [t for t in tests if measures_time(t)]
    untimed = [t for t in tests if not measures_time(t)]
    if args.timed:
        untimed = []
    if args.untimed:
        timed = []
    records, labs_ok, timings = run_phase("not measuring time", groups_of(untimed), count, args, f"{base_id}s")
    timed_records, timed_ok, timed_timings = run_phase("measuring time, alone", groups_of(timed), 1, args,
                                                       f"{base_id}t")
    records += timed_records
    timings += timed_timings
    labs_ok = labs_ok and timed_ok

    # What failed runs once more, alone, in a fresh lab.
    failed = {}
    for r in records:
        if r["outcome"] == "failed":
            failed.setdefault(unit_of(r["id"]), []).append(r)
    again = {}
    if failed:
        rerun_groups = [[t.id() for t in tests if t.id().startswith(name + ".")] if kind == "class" else [name]
                        for kind, name in failed]
        rerun, rerun_ok, _ = run_phase("failed tests once more", rerun_groups, 1, args, f"{base_id}r")
        labs_ok = labs_ok and rerun_ok
        for (kind, name), ids in zip(failed, rerun_groups):
            mine = [r for r in rerun if unit_of(r["id"]) == (kind, name) or r["id"].split(" ")[0] in ids]
            again[(kind, name)] = bool(mine) and all(r["outcome"] != "failed" for r in mine)
    flaky = [unit for unit in failed if again.get(unit)]
    still = [unit for unit in failed if not again.get(unit)]

    counted = {}
    for r in records:
        counted[r["outcome"]] = counted.get(r["outcome"], 0) + 1
    passed = counted.get("passed", 0) + len(flaky)
    print("\nrun_e2e: the slowest: " + ", ".join(f"{name} {s:.0f} s" for s, name in timings[:6]))
    for unit in flaky:
        report = "\n".join(r["report"].rstrip() for r in failed[unit])
        print(f"\nrun_e2e: passed only when run again: {unit[1]}\n  its first run:\n"
              + "".join(f"    {line}\n" for line in report.splitlines()[-30:]))
        labkit.note_retry(unit[1], "rerun", "failed", report)
    for unit in still:
        print(f"run_e2e: FAILED {unit[1]}")
    if not labs_ok:
        print("run_e2e: a lab failed to come up, to run its tests or to leave nothing behind")
    print(f"lab: {passed} passed, {len(still)} failed, {counted.get('skipped', 0)} skipped", flush=True)
    return 0 if not still and labs_ok else 1


if __name__ == "__main__":
    sys.exit(main())
