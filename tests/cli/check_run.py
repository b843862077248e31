#!/usr/bin/python3
"""Runs one command and checks its exit status and its whole standard output and error
against regular expressions (an empty pattern asks for no output at all).

    check_run.py --status N --stdout RE --stderr RE -- COMMAND...
"""

import argparse
import re
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--stdout", required=True)
    parser.add_argument("--stderr", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=60)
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
