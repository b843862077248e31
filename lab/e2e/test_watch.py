"""cvnt.exe watch under Wine in the lab host namespace, while the fleet changes around it.

One watch runs over subnets A and B with --json for the whole test: the adapters of A appear in
its first round; an adapter loaded onto B later appears; a second program (cvnt configure)
moves an adapter of A to a new static address, which watch reports as a change of IPADDRESS;
the adapter of B falls silent and is reported gone after --gone rounds. Ctrl-C (SIGINT, which
Wine hands to the console control handler) then ends watch with status 0 after Uninitialize.
The events are checked as a whole: nothing else may be reported (no flapping). Every event
carries the UTC time its round ended, and every round ends with a "round" event that counts
the ports present. Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

import datetime
import json
import os
import re
import signal
import subprocess
import time

import fleet
from labkit import LabTestCase

SUBNET_A = "10.231.1.0:255.255.255.0"
SUBNET_B = "10.231.2.0:255.255.255.0"
SEARCH = ["--timeout", "500", "--local", "off", "--remote", SUBNET_A, "--remote", SUBNET_B]
HANG_BOUND_S = 300  # a bound against hangs only; a round takes about a second
RFC3339_UTC_MS = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
NOTICE = "cvnt: stopping after the running search; Ctrl-C again quits now"


def fleet_a():
    config = fleet.standard()["a"]
    config["adapters"] = config["adapters"][:2]   # 000400a112c3 (ports 1 and 2), 0004001a2b3c
    return config


def fleet_b(silent=False):
    config = fleet.standard()["b"]
    config["adapters"] = config["adapters"][:1]   # 000400b20001
    if silent:
        config["adapters"][0]["faults"] = {"silent": True}
    return config


class WatchTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.lab.emu("a").load(fleet_a())
        self.lab.emu("b").load({"adapters": []})
        self.lab.emu("r").load({"adapters": []})
        self.out_path = os.path.join(self.lab.dir, f"watch-{os.getpid()}.out")
        self.err_path = os.path.join(self.lab.dir, f"watch-{os.getpid()}.err")

    def all_events(self):
        with open(self.out_path, encoding="ascii") as f:
            text = f.read()
        # Only whole lines: the last one may still be being written.
        return [json.loads(line) for line in text.splitlines(keepends=True) if line.endswith("\n")]

    def events(self):
        """The changes reported, without the events that end each round."""
        return [e for e in self.all_events() if e["event"] != "round"]

    def check_rounds_and_times(self, started):
        """Each round's events and its round event share one time, rounds count up from 1
        without a gap, times never go back and lie between the start and now, and "present"
        is the number of ports that appeared and are not gone."""
        events = self.all_events()
        rounds = [e for e in events if e["event"] == "round"]
        self.assertEqual([e["round"] for e in rounds], list(range(1, len(rounds) + 1)), self.describe())
        ended = datetime.datetime.now(datetime.timezone.utc)
        present = set()
        previous = started - datetime.timedelta(seconds=1)
        for event in events:
            self.assertRegex(event["time"], RFC3339_UTC_MS)
            seen = datetime.datetime.strptime(event["time"], "%Y-%m-%dT%H:%M:%S.%fZ").replace(
                tzinfo=datetime.timezone.utc)
            self.assertLessEqual(previous, seen, self.describe())
            self.assertLessEqual(seen, ended + datetime.timedelta(seconds=1), self.describe())
            previous = seen
            if event["event"] == "appeared":
                present.add((event["record"]["MACUAA"], event["record"]["ADAPTERPORT"]))
            elif event["event"] == "gone":
                present.discard((event["record"]["MACUAA"], event["record"]["ADAPTERPORT"]))
            elif event["event"] == "round":
                self.assertEqual(event["present"], len(present), self.describe())
        # The events of one round carry the time of that round's own round event.
        time_of_round = {e["round"]: e["time"] for e in rounds}
        for event in events:
            if event["round"] in time_of_round:
                self.assertEqual(event["time"], time_of_round[event["round"]], self.describe())

    def wait_for(self, process, what, predicate):
        deadline = time.monotonic() + HANG_BOUND_S
        while time.monotonic() < deadline:
            events = self.events()
            if predicate(events):
                return events
            self.assertIsNone(process.poll(), f"watch ended while waiting for {what}:\n{self.describe()}")
            time.sleep(0.2)
        self.fail(f"no {what} within {HANG_BOUND_S} s:\n{self.describe()}")

    def describe(self):
        texts = []
        for path in (self.out_path, self.err_path):
            with open(path, errors="replace") as f:
                texts.append(f.read()[-4000:])
        return f"stdout:\n{texts[0]}\nstderr:\n{texts[1]}"

    @staticmethod
    def keyed(events, kind):
        return [(e["record"]["MACUAA"], e["record"]["ADAPTERPORT"]) for e in events if e["event"] == kind]

    def test_appear_change_by_another_program_and_fall_silent(self):
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            started = datetime.datetime.now(datetime.timezone.utc)
            watch = self.start_cvnt("watch", *SEARCH, "--json", "--gone", "2", stdout=out, stderr=err)
        try:
            self.run_scenario(watch)
            self.check_rounds_and_times(started)
        finally:
            if watch.poll() is None:
                watch.kill()
                watch.wait()

    def run_scenario(self, watch):
        a_ports = sorted([("000400a112c3", "1"), ("000400a112c3", "2"), ("0004001a2b3c", "1")])
        events = self.wait_for(watch, "the adapters of A", lambda ev: len(self.keyed(ev, "appeared")) >= 3)
        self.assertEqual(sorted(self.keyed(events, "appeared")), a_ports, self.describe())
        self.assertEqual({e["round"] for e in events}, {1}, self.describe())
        first = [e["record"] for e in events if e["record"]["MACUAA"] == "000400a112c3"][0]
        self.assertEqual((first["IPADDRESS"], first["SUBNETADDRESS"], first["BROADCASTADDRESS"]),
                         ("10.231.1.11", "10.231.1.0", "10.231.1.255"))

        # An adapter that comes up on B.
        self.lab.emu("b").load(fleet_b())
        self.wait_for(watch, "the adapter of B", lambda ev: ("000400b20001", "1") in self.keyed(ev, "appeared"))

        # A second program reconfigures an adapter of A while watch runs.
        status, out, err, run = self.cvnt("configure", "--timeout", "500", "--local", "off", "--remote", SUBNET_A,
                                          "--mac", "0004001a2b3c", "--address", "10.231.1.61")
        self.assertEqual(status, 0, f"configure: {run}")
        events = self.wait_for(watch, "the change", lambda ev: self.keyed(ev, "changed"))
        changed = [e for e in events if e["event"] == "changed"]
        self.assertEqual(len(changed), 1, self.describe())
        self.assertEqual((changed[0]["record"]["MACUAA"], changed[0]["record"]["ADAPTERPORT"]),
                         ("0004001a2b3c", "1"))
        self.assertEqual(changed[0]["changes"], [{"field": "IPADDRESS", "old": "10.231.1.12", "new": "10.231.1.61"}])
        self.assertEqual(changed[0]["record"]["IPADDRESS"], "10.231.1.61")

        # The adapter of B falls silent: gone after two rounds without its answer.
        self.lab.emu("b").load(fleet_b(silent=True))
        events = self.wait_for(watch, "the silent adapter gone", lambda ev: self.keyed(ev, "gone"))
        self.assertEqual(self.keyed(events, "gone"), [("000400b20001", "1")], self.describe())
        gone = [e for e in events if e["event"] == "gone"][0]
        self.assertEqual(gone["record"]["IPADDRESS"], "10.231.2.11")

        # Nothing else was reported: no port flapped while the fleet changed.
        self.assertEqual(sorted(self.keyed(events, "appeared")), sorted(a_ports + [("000400b20001", "1")]),
                         self.describe())
        rounds = [e["round"] for e in events]
        self.assertEqual(rounds, sorted(rounds), self.describe())

        # Ctrl-C: watch ends with status 0 and confirms the stop after Uninitialize.
        watch.send_signal(signal.SIGINT)
        try:
            status = watch.wait(timeout=HANG_BOUND_S)
        except subprocess.TimeoutExpired:
            self.fail("watch did not end after Ctrl-C:\n" + self.describe())
        self.assertEqual(status, 0, self.describe())
        # Ctrl-C during a search (rounds follow each other without a pause) first says so.
        with open(self.err_path, errors="replace") as f:
            self.assertRegex(f.read(), r"^%s\r?\ncvnt: stopped after \d+ rounds?\r?\n$" % re.escape(NOTICE))
        # The rounds after the last change reported nothing more.
        self.assertEqual(self.events(), events, self.describe())
