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

from labkit import HERE, PY
from test_discovery import A, DiscoveryTestCase

PASS_MS = 6000
FLOOD_SECONDS = 4.5
# What the pass may add to the peak working set: the bound of the reply queue (4 MiB of
# datagrams, 8192 at most), the bookkeeping of each datagram, and the records; an unbounded
# queue took about 50 MiB more from the same flood here (and grows with the pass and the
# receiver's speed).
GROWTH_BOUND = 16 << 20
# A flood that did not happen cannot show anything: together the floods must send far more
# than the bound.
LEAST_FLOOD_BYTES = 256 << 20


class FloodTests(DiscoveryTestCase):

    def start_flood(self, node, to, valid_hex, out):
        argv = [self.lab.sh, "exec", self.lab.dir, node, PY, os.path.join(HERE, "flood.py"),
                "--netns", self.lab.ns(node), "--outer", str(self.lab.info["outer_netns_inode"]),
                "--state", self.lab.info["emulators"]["a"]["state"], "--to", to,
                "--valid", valid_hex, "--seconds", str(FLOOD_SECONDS), "--wait", "60"]
        return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)

    def test_flood_during_a_long_pass(self):
        # A valid reply to copy: what adapter 0004001a2b3c sends to a plain client.
        replies = self.lab.probe("host", "query", "10.231.1.12", "--wait", "1")["replies"]
        self.assertEqual(len(replies), 1)
        self.lab.emu("a").clear()

        quiet = "<TIMEOUT>400</TIMEOUT><RemoteSubnets>10.231.1.200:255.255.255.255;</RemoteSubnets>"
        long_pass = f"<TIMEOUT>{PASS_MS}</TIMEOUT><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets>"
        outs = [tempfile.TemporaryFile() for _ in range(2)]
        floods = [self.start_flood("emu-a", "10.231.1.1", replies[0]["data"], outs[0]),
                  self.start_flood("emu-b", "10.231.2.1", replies[0]["data"], outs[1])]
        try:
            run = self.host_ok("init", "discover", quiet, "stats", "discover", long_pass, "stats",
                               "enumerate", "", timeout=PASS_MS // 1000 + 120)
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
