#!/usr/bin/python3
"""Runs a build's tests with ctest, runs the failed ones once more, and says which passed only
then, with what their first run printed and its exit code.

    ctest-rerun.py BUILD_DIR JOBS [RETRY_LOG]

Now and then Wine fails to start a test program at all: it exits at once and prints nothing.
A test whose first run failed that way and that passes when run again is such a start; one
whose first run printed something and failed is listed the same way, so that a fault that
shows only now and then is not taken for one. RETRY_LOG (JSON lines, written by the test
harnesses: labkit.note_retry, tests/cli/check_run.py) adds the programs that a harness started
again itself, and the lab tests that its runner ran again. Exits non-zero when a test failed
twice.
"""

import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

SHOWN_LINES = 40


def run_ctest(build, arguments):
    # Without a dashboard configuration ctest says so on every run; an empty one is enough.
    dart = os.path.join(build, "DartConfiguration.tcl")
    if not os.path.exists(dart):
        open(dart, "w").close()
    # -T Test keeps each test's exit code and output in Testing/<tag>/Test.xml.
    return subprocess.call(["ctest", "-T", "Test", "--output-on-failure"] + arguments, cwd=build,
                           stdin=subprocess.DEVNULL)


def results(build):
    """name -> (status, exit code, exit value, output) of the latest ctest -T Test run."""
    with open(os.path.join(build, "Testing", "TAG")) as f:
        tag = f.readline().strip()
    tree = ET.parse(os.path.join(build, "Testing", tag, "Test.xml"))
    out = {}
    for test in tree.getroot().iter("Test"):
        name = test.findtext("Name")
        measurements = {m.get("name"): m.findtext("Value") or "" for m in test.iter("NamedMeasurement")}
        output = test.findtext("Results/Measurement/Value") or ""
        out[name] = (test.get("Status"), measurements.get("Exit Code", ""), measurements.get("Exit Value", ""),
                     output)
    return out


def exit_text(code, value):
    if code in ("", "Failed") and value:
        return f"exit code {value}"
    return f"{code}" + (f" (exit value {value})" if value else "")


def tail(text):
    lines = text.rstrip().splitlines()
    shown = lines[-SHOWN_LINES:]
    cut = f"    ... {len(lines) - len(shown)} lines before\n" if len(lines) > len(shown) else ""
    return cut + "".join(f"    {line}\n" for line in shown)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    build, jobs = sys.argv[1], sys.argv[2]
    retry_log = sys.argv[3] if len(sys.argv) == 4 else None
    status = run_ctest(build, ["-j", jobs])
    first = results(build)
    failed = sorted(name for name, (s, _, _, _) in first.items() if s == "failed")
    second = {}
    if failed:
        print(f"ctest-rerun: running the {len(failed)} failed test(s) once more, one at a time", flush=True)
        status = run_ctest(build, ["--rerun-failed"])
        second = results(build)
    again = [name for name in failed if second.get(name, ("failed",))[0] == "passed"]

    notes = []
    if retry_log and os.path.exists(retry_log):
        with open(retry_log) as f:
            notes = [json.loads(line) for line in f if line.strip()]
    if again or notes:
        print("\n==== tests that passed only when run again ====")
    for name in again:
        _, code, value, output = first[name]
        kind = ("printed nothing: Wine did not start the program" if not output.strip()
                else "printed output: read it, this may be a fault that shows now and then")
        print(f"{name}: first run {exit_text(code, value)}, {kind}\n{tail(output) if output.strip() else ''}",
              end="")
    for note in notes:
        kind = ("a start that printed nothing, started again by its harness" if note["kind"] == "start"
                else "failed, then passed when its runner ran it again")
        print(f"{note['test']}: {kind} (first: {note['status']})\n{tail(note['output'])}", end="")
    if again or notes:
        print(f"==== {len(again)} ctest test(s) and {len(notes)} harness retry(ies) ====")
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
