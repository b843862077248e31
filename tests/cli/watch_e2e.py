#!/usr/bin/python3
"""cvnt.exe watch against the adapter stand-in of loopback_e2e.py on 127.0.0.1:5353.

Nothing leaves loopback: watch searches only that host. Checked: --rounds ends by itself with
the adapter's two ports reported once as appeared, each line after the local time of day of its
round; Ctrl-C (SIGINT, which Wine delivers to the console control handler) during a pause of ten
minutes between rounds ends it at once, with status 0, the first round's lines written, and the
confirmation that follows Uninitialize. The first Ctrl-C during a search of a minute says at
once that the program stops after the search; a second one then ends the program without
waiting for the search: no round is reported, no confirmation, "cvnt: interrupted" and status
130. One Ctrl-C during discover's search of a minute ends it at once the same way: an
interrupted search is no empty result.

    watch_e2e.py -- COMMAND...      (COMMAND runs cvnt.exe, e.g. the emulator and its path)
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback_e2e import Responder, lines_of  # noqa: E402

WATCH = ["watch", "--local", "off", "--remote", "127.0.0.1", "--timeout", "300"]
APPEARED = ["+ 000400a112c3 port 1 at 127.0.0.1, model NCF-200",
            "+ 000400a112c3 port 2 at 127.0.0.1, model NCF-200"]
HANG_BOUND_S = 120
TIMED_LINE = re.compile(r"^(\d\d:[0-5]\d:[0-5]\d\.\d{3}) (.*)$")
NOTICE = "cvnt: stopping after the running search; Ctrl-C again quits now"


def untimed(lines):
    """The lines without their time of day, and the set of times they carry."""
    matches = [TIMED_LINE.match(line) for line in lines]
    assert all(matches), lines
    return [m.group(2) for m in matches], {m.group(1) for m in matches}


def check_rounds(command):
    result = subprocess.run(command + WATCH + ["--rounds", "3"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=HANG_BOUND_S)
    out = result.stdout.decode("latin-1")
    assert result.returncode == 0 and result.stderr == b"", (result.returncode, result.stderr)
    lines, times = untimed(lines_of(out))
    assert lines == APPEARED and len(times) == 1, out  # one round, one time


def run_interrupted(arguments, drive):
    """Starts `arguments`, lets drive(process) read from it and send its Ctrl-Cs, then waits for
    the end. Returns the status, the rest of standard output and standard error; the process
    does not outlive the call."""
    with tempfile.TemporaryFile() as err:
        process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err)
        try:
            drive(process, err)
            out, _ = process.communicate(timeout=HANG_BOUND_S)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        err.seek(0)
        return process.returncode, out, err.read()


def check_ctrl_c(command):
    def after_the_first_round(process, _err):
        first = [process.stdout.readline().decode("latin-1").rstrip("\r\n") for _ in APPEARED]
        assert untimed(first)[0] == APPEARED, first
        os.kill(process.pid, signal.SIGINT)

    status, rest, errors = run_interrupted(command + WATCH + ["--interval", "600000"], after_the_first_round)
    assert status == 0, "status %r after Ctrl-C" % status
    # The confirmation comes after Uninitialize; the default handling would not print it.
    assert rest == b"" and errors.decode("latin-1").rstrip("\r\n") == "cvnt: stopped after 1 round", (rest, errors)


def check_second_ctrl_c(command, responder):
    asked = len(responder.queries)

    def twice_during_a_search(process, err):
        deadline = time.monotonic() + HANG_BOUND_S
        while len(responder.queries) == asked and time.monotonic() < deadline:
            time.sleep(0.1)
        assert len(responder.queries) > asked, "watch sent no query"
        os.kill(process.pid, signal.SIGINT)
        # The notice comes while the search of a minute still runs, not after it.
        while NOTICE.encode() not in os.pread(err.fileno(), 4096, 0) and time.monotonic() < deadline:
            assert process.poll() is None, "watch ended after the first Ctrl-C"
            time.sleep(0.1)
        os.kill(process.pid, signal.SIGINT)

    status, out, errors = run_interrupted(command + WATCH[:-1] + ["60000"], twice_during_a_search)
    assert out == b"" and b"stopped" not in errors, (status, out, errors)
    lines = errors.decode("latin-1").splitlines()
    assert status == 130 and lines[0] == NOTICE and lines[-1] == "cvnt: interrupted", (status, errors)


def check_discover_ctrl_c(command, responder):
    asked = len(responder.queries)

    def once_during_the_search(process, _err):
        deadline = time.monotonic() + HANG_BOUND_S
        while len(responder.queries) == asked and time.monotonic() < deadline:
            time.sleep(0.1)
        assert len(responder.queries) > asked, "discover sent no query"
        os.kill(process.pid, signal.SIGINT)

    started = time.monotonic()
    status, out, errors = run_interrupted(command + ["discover", "--json"] + WATCH[1:-1] + ["60000"],
                                          once_during_the_search)
    # Well before the minute of the search: Discover was not waited for.
    assert time.monotonic() - started < 50, "discover waited for the search"
    assert (status, out, errors) == (130, b"", b"cvnt: interrupted\r\n"), (status, out, errors)


def main():
    command = sys.argv[2:] if sys.argv[1:2] == ["--"] else sys.argv[1:]
    responder = Responder()
    responder.start()
    try:
        check_rounds(command)
        check_ctrl_c(command)
        check_second_ctrl_c(command, responder)
        check_discover_ctrl_c(command, responder)
    finally:
        responder.stop()
    # Two queries a search, the copy within the first half of the time-out: three rounds, one before the pause;
    # the round cut short and discover's search end before their copy is due (a query each).
    assert len(responder.queries) == 10, "queries: %d" % len(responder.queries)
    print("ok: %d queries" % len(responder.queries))
    return 0


if __name__ == "__main__":
    sys.exit(main())
