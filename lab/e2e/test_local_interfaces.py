"""Local discovery when the host carries many addresses.

The interface list of the socket library has one entry per address; a host with a few dozen of
them must still have its local subnets searched. The extra addresses are host addresses (/32)
on the host's interface towards subnet A, so they add no subnet, no route and no pass of their
own; they exist only while the test runs.
"""

from test_discovery import A, B, DiscoveryTestCase, timeout

EXTRA_ADDRESSES = [f"10.231.99.{i}/32" for i in range(1, 25)]


class ManyAddressesTests(DiscoveryTestCase):

    def interface_of(self, address):
        for name, own in self.lab.info["host"]["interfaces"].items():
            if own == address:
                return name
        self.fail(f"the lab host has no interface with {address}")

    def ip_batch(self, lines):
        rc, out, err = self.lab.exec("host", ["sh", "-c", "\n".join(lines)])
        return rc, out + err

    def addresses_on_host(self):
        rc, out = self.ip_batch(["ip -4 -o address show"])
        self.assertEqual(rc, 0, out)
        return out

    def test_local_subnets_are_searched_beside_two_dozen_addresses(self):
        ha = self.interface_of("10.231.1.1")
        rc, out = self.ip_batch([f"ip address add {x} dev {ha}" for x in EXTRA_ADDRESSES])
        try:
            self.assertEqual(rc, 0, out)
            listed = self.addresses_on_host()
            self.assertGreaterEqual(sum(x.split("/")[0] + "/" in listed for x in EXTRA_ADDRESSES), 20)
            run = self.discover(timeout() + "<LocalSubnets>1</LocalSubnets>")
            self.assertEqual(self.records(run), self.expected(("a", A, None), ("b", B, None)), run.describe())
            self.assertEqual([q["dst"] for q in self.queries("a")], [A[1]])
            self.assertEqual([q["dst"] for q in self.queries("b")], [B[1]])
        finally:
            self.ip_batch([f"ip address del {x} dev {ha}" for x in EXTRA_ADDRESSES])
        self.assertNotIn("10.231.99.", self.addresses_on_host())
