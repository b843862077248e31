"""A flood of datagrams at the plug-in's port during a long pass.

Two lab hosts (the emulator namespaces of A and B) send, as fast as they can for most of the
pass, datagrams too long to be received, datagrams of the largest size that is received and
copies of a valid reply, to the port that the pass's query came from. What the pass keeps is
bounded, so the host process's peak working set grows by a bounded amount, the pass ends after
its time-out, and the adapters that answered are recorded as without the flood.
"""

import json
import os
import subprocess
import tempfile

import fleet
from labkit import HERE, PY, measures_time
from test_discovery import A, DiscoveryTestCase

PASS_MS = 6000
FLOOD_SECONDS = 4.5
# What the pass may add to the peak working set: the bound of the reply queue (4 MiB of
# datagrams, 8192 at most), the bookkeeping of each datagram, and the records; an unbounded
# queue took about 50 MiB more from the same flood here (and grows with the pass and the
# receiver's speed).
GROWTH_BOUND = 16 << 20
# What the passes of a parallel group keep together in their queues.
GROUP_BUDGET = 64 << 20
# A flood that did not happen cannot show anything: together the floods must send far more
# than the bound.
LEAST_FLOOD_BYTES = 256 << 20


@measures_time
class FloodTests(DiscoveryTestCase):

    def start_flood(self, node, to, valid_hex, out, ports=1):
        argv = [self.lab.sh, "exec", self.lab.dir, node, PY, os.path.join(HERE, "flood.py"),
                "--netns", self.lab.ns(node), "--outer", str(self.lab.info["outer_netns_inode"]),
                "--state", self.lab.info["emulators"]["a"]["state"], "--to", to,
                "--seconds", str(FLOOD_SECONDS), "--wait", "60", "--ports", str(ports)]
        if valid_hex:
            argv += ["--valid", valid_hex]
        return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)

    def flood_during(self, ops, valid_hex, ports=1, timeout=PASS_MS // 1000 + 120):
        """Runs the host program while both floods run; returns the run and what they sent."""
        outs = [tempfile.TemporaryFile() for _ in range(2)]
        floods = [self.start_flood("emu-a", "10.231.1.1", valid_hex, outs[0], ports),
                  self.start_flood("emu-b", "10.231.2.1", valid_hex, outs[1], ports)]
        try:
            run = self.host_ok(*ops, timeout=timeout)
        finally:
            for f in floods:
                try:
                    f.wait(timeout=90)
                except subprocess.TimeoutExpired:
                    f.kill()
                    f.wait()
        sent = []
        for out in outs:
            out.seek(0)
            text = out.read().decode(errors="replace")
            out.close()
            sent.append(json.loads(text.strip().splitlines()[-1]) if text.strip() else {"bytes": 0, "text": text})
        return run, sent

    def test_flood_of_every_pass_of_a_group_is_held_by_one_budget(self):
        # 64 single hosts of subnet A in one group; both floods cycle over the 64 ports the
        # group's queries came from. Each pass alone may keep 4 MiB (256 MiB for the group);
        # together they keep at most the group's 64 MiB.
        hosts = 64
        self.load({"a": fleet.many(hosts, "10.231.1.0/24", first_host=100)})
        adapters = self.adapters("a")
        entries = "".join(f"{a['ip']}:255.255.255.255;" for a in adapters)
        # The warm-up pass goes to subnet B, so that every query subnet A logs is the group's.
        quiet = "<TIMEOUT>400</TIMEOUT><RemoteSubnets>10.231.2.200:255.255.255.255;</RemoteSubnets>"
        group = f"<TIMEOUT>{PASS_MS}</TIMEOUT><PARALLEL>{hosts}</PARALLEL><RemoteSubnets>{entries}</RemoteSubnets>"
        self.lab.emu("a").clear()
        run, sent = self.flood_during(["init", "discover", quiet, "stats", "discover", group, "stats",
                                       "enumerate", ""], None, ports=hosts)
        self.assertGreaterEqual(sum(s["bytes"] for s in sent), LEAST_FLOOD_BYTES, sent)
        self.assertEqual([s.get("ports") for s in sent], [hosts, hosts], sent)
        before, after = run.stats
        growth = after["peak_ws"] - before["peak_ws"]
        print(f"\n  group flood: {sum(s['sent'] for s in sent)} datagrams, {sum(s['bytes'] for s in sent) >> 20} MiB"
              f" sent to {hosts} ports; peak working set {before['peak_ws'] >> 20} -> {after['peak_ws'] >> 20} MiB",
              flush=True)
        self.assertLessEqual(growth, GROUP_BUDGET + GROWTH_BOUND, f"{before} -> {after}")
        # Every host's own answer came before the flood (noise only: no copies of a reply) and
        # fits its pass's share.
        want = self.expected(*(("a", (a["ip"], a["ip"]), {a["mac"]}) for a in adapters))
        self.assertEqual(self.records(run), want)

    def test_flood_during_a_long_pass(self):
        # A valid reply to copy: what adapter 0004001a2b3c sends to a plain client.
        replies = self.lab.probe("host", "query", "10.231.1.12", "--wait", "1")["replies"]
        self.assertEqual(len(replies), 1)
        self.lab.emu("a").clear()

        quiet = "<TIMEOUT>400</TIMEOUT><RemoteSubnets>10.231.1.200:255.255.255.255;</RemoteSubnets>"
        long_pass = f"<TIMEOUT>{PASS_MS}</TIMEOUT><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>"
        run, sent = self.flood_during(["init", "discover", quiet, "stats", "discover", long_pass, "stats",
                                       "enumerate", ""], replies[0]["data"])
        self.assertGreaterEqual(sum(s["bytes"] for s in sent), LEAST_FLOOD_BYTES, sent)

        before, after = run.stats
        self.assertGreater(before["peak_ws"], 0, "peak working set not available")
        growth = after["peak_ws"] - before["peak_ws"]
        print(f"\n  flood: {sum(s['sent'] for s in sent)} datagrams, {sum(s['bytes'] for s in sent) >> 20} MiB sent;"
              f" peak working set {before['peak_ws'] >> 20} -> {after['peak_ws'] >> 20} MiB", flush=True)
        self.assertLessEqual(growth, GROWTH_BOUND, f"{before} -> {after}")

        flooded = run.of("discover")[1]
        self.assertEqual(flooded.code, 0)
        # A generous bound against a pass that never ends, not a speed goal.
        self.assertLess(flooded.ms, PASS_MS + 30000)
        self.assertEqual(self.records(run), self.expected(("a", A, None)))
