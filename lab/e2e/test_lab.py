"""The lab itself: isolation from the real network, routing, and the guards of its tools."""

import errno
import json
import os
import subprocess

from labkit import HERE, LAB_HOME, PY, LabTestCase


def ip_json(lab, node, *args):
    rc, out, err = lab.exec(node, ["ip", "-j"] + list(args))
    if rc != 0:
        raise AssertionError(err)
    return json.loads(out or "[]")


class IsolationTests(LabTestCase):

    def test_host_namespace_has_only_lab_links_and_no_default_route(self):
        links = {l["ifname"] for l in ip_json(self.lab, "host", "link", "show")}
        self.assertEqual(links, {"lo"} | set(self.lab.info["host"]["interfaces"]))
        routes = ip_json(self.lab, "host", "route", "show")
        self.assertEqual([r for r in routes if r["dst"] == "default"], [])
        self.assertEqual(sorted(r["dst"] for r in routes),
                         ["10.231.1.0/24", "10.231.2.0/24", "172.31.228.0/22"])
        addrs = {a["local"] for l in ip_json(self.lab, "host", "addr", "show")
                 for a in l.get("addr_info", []) if a["family"] == "inet"}
        self.assertEqual(addrs, {"127.0.0.1"} | set(self.lab.info["host"]["interfaces"].values()))

    def test_no_namespace_of_the_lab_has_a_default_route_outwards(self):
        # Only the remote emulator has a route beyond its link, and that leads to the router.
        for node in ("host", "router", "emu-a", "emu-b", "emu-r", "switch"):
            with self.subTest(node=node):
                routes = ip_json(self.lab, node, "route", "show")
                self.assertEqual([r for r in routes if r["dst"] == "default"], [])

    def test_default_namespace_gets_no_interface_of_the_lab(self):
        out = subprocess.run(["ip", "-j", "link", "show"], capture_output=True, text=True, check=True).stdout
        names = [l["ifname"] for l in json.loads(out)]
        self.assertEqual([n for n in names if self.lab.id in n], [])

    def test_limited_broadcast_cannot_leave_the_host_namespace(self):
        self.assertEqual(self.lab.probe("host", "sendto", "255.255.255.255")["errno"], errno.ENETUNREACH)

    def test_router_forwards_directed_broadcast_and_unicast_to_the_remote_subnet(self):
        emu = self.lab.emu("r")
        emu.load({"adapters": [
            {"mac": "000400c30001", "ip": "172.31.228.11", "mask": "255.255.252.0"},
            {"mac": "000400c30002", "ip": "172.31.229.12", "mask": "255.255.252.0"}]})
        cases = [("172.31.231.255", {"172.31.228.11", "172.31.229.12"}),
                 ("172.31.229.12", {"172.31.229.12"})]
        for dst, sources in cases:
            with self.subTest(dst=dst):
                replies = self.lab.probe("host", "query", dst, "--wait", "0.5")["replies"]
                self.assertEqual({r["src"][0] for r in replies}, sources)
                self.assertEqual(emu.state()["queries"][-1]["dst"], dst)


class GuardTests(LabTestCase):
    """Every tool that sends refuses to do so outside the lab's own namespaces."""

    def test_wine_refuses_to_run_outside_the_host_namespace(self):
        # The inner entry point, called directly in the default namespace.
        p = subprocess.run([self.lab.sh, "_guarded", self.lab.dir, "_inside", "cmd", "/c", "echo", "x"],
                           capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
        self.assertNotEqual(p.returncode, 0)
        self.assertIn("refusing", p.stderr)
        self.assertNotIn("x", p.stdout)

    def test_wine_runs_inside_the_host_namespace_with_the_lab_addresses(self):
        rc, out, err = self.lab.wine(["ipconfig"])
        self.assertEqual(rc, 0, err)
        for address in self.lab.info["host"]["interfaces"].values():
            self.assertIn(address, out)
        self.assertNotIn(self.lab.info["emulators"]["a"]["base"], out)
        pid = int(open(os.path.join(self.lab.dir, "pids", "wineserver")).read())
        self.assertEqual(os.stat(f"/proc/{pid}/ns/net").st_ino,
                         os.stat(f"/run/netns/{self.lab.ns('host')}").st_ino)

    def test_probe_and_emulator_refuse_the_default_namespace(self):
        outer = str(self.lab.info["outer_netns_inode"])
        cases = {
            "probe": [PY, os.path.join(HERE, "probe.py"), "--netns", self.lab.ns("host"),
                      "--outer", outer, "sendto", "10.231.1.255"],
            "emulator": [PY, os.path.join(LAB_HOME, "emulator", "adapter_emulator.py"),
                         "--name", "x", "--interface", "lo", "--base", "127.0.0.2/8",
                         "--control", os.path.join(self.lab.dir, "never.sock"),
                         "--state", os.path.join(self.lab.dir, "never.json"),
                         "--netns", self.lab.ns("emu-a"), "--outer-netns-inode", outer],
        }
        for name, argv in cases.items():
            with self.subTest(tool=name):
                p = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
                self.assertNotEqual(p.returncode, 0)
                self.assertIn("refusing", p.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.lab.dir, "never.sock")))
