#!/usr/bin/python3
"""Runs one command and checks its exit status and its whole standard output and error
against regular expressions (an empty pattern asks for no output at all).

    check_run.py [--name TEST] --status N --stdout RE --stderr RE -- COMMAND...

Now and then Wine fails to start a program at all: it exits at once with a failure and prints
nothing. Such a run is run once more; the retry is noted, under the test's name, in the file
named by $CVNT_RETRY_LOG (one JSON object a line), which scripts/test.sh lists at its end. A run
that printed anything is never run again.
"""

import argparse
import json
import os
import re
import subprocess
import sys


def run(command):
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)


def note_start_failure(name, status):
    path = os.environ.get("CVNT_RETRY_LOG")
    if path:
        with open(path, "a") as f:
            f.write(json.dumps({"test": name, "kind": "start", "status": status,
                                "output": "exited with %d, printed nothing" % status}) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--name", default="")
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--stdout", required=True)
    parser.add_argument("--stderr", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    result = run(command)
    if result.returncode != 0 and not result.stdout and not result.stderr:
        note_start_failure(args.name or " ".join(command), result.returncode)
        print("the first start exited with %d and printed nothing; started once more" % result.returncode)
        result = run(command)
    out = result.stdout.decode("latin-1")
    err = result.stderr.decode("latin-1")
    failures = []
    if result.returncode != args.status:
        failures.append("exit status %d, expected %d" % (result.returncode, args.status))
    for name, text, pattern in (("stdout", out, args.stdout), ("stderr", err, args.stderr)):
        if not re.fullmatch(pattern, text):
            failures.append("%s %r does not match %r" % (name, text, pattern))
    for failure in failures:
        print(failure)
    if failures:
        print("command: %r" % command)
        return 1
    print("ok: status %d" % result.returncode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
