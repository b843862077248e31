"""cvnt.exe configure under Wine in the lab host namespace, checked against the emulators.

cvnt searches subnet A only (--local off --remote A), finds the adapter by its MAC address (in
any of its forms) and passes that record to Configure; the plug-in's own searches after the
command use the same 500 ms time-out. Each row of the table is a command line and what it must
lead to: the configuration packets the emulators received, the adapters' settings afterwards,
and the lines cvnt printed. A MAC that no adapter has must leave every adapter without a
configuration packet. configure prints the address, netmask and gateway of the adapter's fresh
record (for DHCP the address the adapter took), and when the adapter does not answer after the
change the 1167 says so and names the command to look. Skipped when cvnt.exe is not built
($CVNT_CLI, by default build/win/tools/cli/cvnt.exe).
"""

import collections
import re

import fleet
from labkit import LabTestCase, one_test_per_row

SUBNET_A = "10.231.1.0:255.255.255.0"
SEARCH_A = ["--timeout", "500", "--local", "off", "--remote", SUBNET_A]
HANG_BOUND_S = 300  # a bound against hangs only


class Left(str):
    """An address that the adapter must have left (DHCP gave it another, which only the adapter
    knows)."""


# name        the test's name
# options     after configure and the search of subnet A
# status      cvnt's exit status
# packets     every configuration packet the emulators received: (MAC, payload)
# adapters    MAC -> (address, DHCP on) afterwards; a Left address must be gone; None: not checked
# printed     (stream, regular expression) found in cvnt's output; {ip} and {mask} stand for the
#             settings that the adapter of the first packet has afterwards
# absent      (stream, text) not in cvnt's output
# faults      the faults of 0004001a2b3c on subnet A (fleet.with_faults)
# runs_long   the row takes minutes
Change = collections.namedtuple("Change", "name options status packets adapters printed absent faults runs_long",
                                defaults=((), None, False))

STATIC_61 = "IPADDRESS 10.231.1.61\nIPGATEWAY 10.231.1.254\nIPNETMASK 255.255.255.0\n"
STATIC_64 = "IPADDRESS 10.231.1.64\nIPGATEWAY 10.231.1.254\nIPNETMASK 255.255.255.0\n"
STATIC_63 = "IPADDRESS 10.231.1.63\nIPGATEWAY 10.231.1.254\nIPNETMASK 255.255.255.0\n"
DHCP = "IPDHCPENABLE 1\n"

CHANGES = [
    Change("static_address_moves_the_adapter",
           ["--mac", "0004001a2b3c", "--address", "10.231.1.61"], 0,
           [("0004001a2b3c", STATIC_61)],
           {"0004001a2b3c": ("10.231.1.61", False)},
           [("out", r"Configured: adapter 0004001a2b3c")]),
    Change("dhcp_through_the_second_port_of_another_adapter",
           ["--mac", "00:04:00:A1:12:C3", "--port", "2", "--dhcp"], 0,
           [("000400a112c3", DHCP)],
           {"000400a112c3": (Left("10.231.1.11"), True)},
           [("out", r"Configuring adapter 000400a112c3 port 2 at 10\.231\.1\.11")]),
    # The search itself reaches subnet A; nothing else is sent to any adapter.
    Change("a_mac_that_is_not_there_sends_no_configuration_packet",
           ["--mac", "0004001a2b3d", "--address", "10.231.1.62"], 1,
           [],
           {"0004001a2b3c": ("10.231.1.12", None), "000400a112c3": ("10.231.1.11", None)},
           [("err", r"no adapter with MAC address 0004001a2b3d answered the search")],
           absent=[("out", "Configuring")]),
    # configure says what happened.
    Change("dhcp_prints_the_address_the_adapter_took",
           ["--mac", "0004.001A.2B3C", "--dhcp"], 0,
           [("0004001a2b3c", DHCP)],
           {"0004001a2b3c": (Left("10.231.1.12"), True)},
           [("out", r"Configured: adapter 0004001a2b3c answers again with its new settings\."),
            ("out", r"It now has address {ip}, netmask {mask}, gateway ")]),
    Change("static_prints_the_settings_of_the_fresh_record",
           ["--mac", "00-04-00-1a-2b-3c", "--address", "10.231.1.63", "--mask", "24"], 0,
           [("0004001a2b3c", STATIC_63)],
           {"0004001a2b3c": ("10.231.1.63", False)},
           [("out", r"It now has address 10\.231\.1\.63, netmask 255\.255\.255\.0, gateway 10\.231\.1\.254\.[\r\n]*\Z")]),
    # The plug-in waits about two and a half minutes for the adapter's answer.
    Change("1167_after_the_change_says_the_adapter_may_have_taken_it",
           ["--mac", "0004001a2b3c", "--address", "10.231.1.64"], 1,
           [("0004001a2b3c", STATIC_64)],
           {"0004001a2b3c": ("10.231.1.64", False)},
           [("err", r"cvnt: Configure failed with error 1167[^\n]*\r?\n"
                    r"cvnt: the adapter did not answer with its new settings within the plug-in's "
                    r"wait of about two and a half minutes; it may have taken them all the same: look "
                    r"with 'cvnt list MACUAA=0004001a2b3c'")],
           faults={"silent_after_change": True}, runs_long=True),
]


@one_test_per_row(CHANGES)
class CliConfigureTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.use_standard_fleet()
        self.emu = self.lab.emu("a")

    def check(self, row):
        if row.faults:
            self.emu.load(fleet.with_faults(fleet.standard()["a"], "0004001a2b3c", **row.faults))
        status, out, err, run = self.cvnt("configure", *SEARCH_A, *row.options,
                                          timeout=HANG_BOUND_S + 100 if row.runs_long else 400)
        self.assertEqual(status, row.status, run)
        self.assertNotEqual(self.emu.state()["queries"], [], f"the search did not reach subnet A\n{run}")
        self.assertEqual([(p["mac"], p["payload"]) for p in self.packets()], row.packets, run)

        for mac, (ip, dhcp) in row.adapters.items():
            adapter = self.emu.adapter(mac)
            if isinstance(ip, Left):
                self.assertNotEqual(adapter["ip"], ip, f"{mac} kept its address\n{run}")
            else:
                self.assertEqual(adapter["ip"], ip, f"{mac}\n{run}")
            if dhcp is not None:
                self.assertEqual(adapter["dhcp"], dhcp, f"{mac}\n{run}")

        streams = {"out": out, "err": err}
        settings = {}
        if row.packets:
            adapter = self.emu.adapter(row.packets[0][0])
            settings = {"{ip}": re.escape(adapter["ip"]), "{mask}": re.escape(adapter["mask"])}
        for stream, pattern in row.printed:
            for placeholder, value in settings.items():
                pattern = pattern.replace(placeholder, value)
            self.assertRegex(streams[stream], pattern, run)
        for stream, text in row.absent:
            self.assertNotIn(text, streams[stream], run)
