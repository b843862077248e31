#!/usr/bin/python3
"""The demonstration of the README's first command: a discovery in a small lab.

    /usr/bin/python3 lab/demo.py [--cli PATH] [--dll PATH]

Says what the lab is, builds it (two local subnets and a subnet behind a router), loads six
emulated adapters into it, three of them with two ports, runs the console program's discover in
the lab's host namespace with the remote subnet named and prints its table; then moves one
adapter to a new static address with cvnt configure, lists it to show it found at that address,
and removes the lab. Runs as root.
"""

import argparse
import ipaddress
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))

import fleet  # noqa: E402
import labkit  # noqa: E402

REPO = os.path.dirname(HERE)
DEFAULT_CLI = os.path.join(REPO, "build", "win", "tools", "cli", "cvnt.exe")
REMOTE = "172.31.228.0:255.255.252.0"
SUBNET_A = "10.231.1.0/24"
MOVED_MAC = "0004001a2b3c"
NEW_ADDRESS = "10.231.1.62"


def subnet(config):
    first = config["adapters"][0]
    return ipaddress.IPv4Network(f"{first['ip']}/{first['mask']}", strict=False)


def intro():
    """What the lab is, in the figures of the fleet loaded into it."""
    config = fleet.demo()
    adapters = [a for name in ("a", "b", "r") for a in config[name]["adapters"]]
    ports = sum(len(a["ports"]) for a in adapters)
    words = {2: "two", 3: "three", 4: "four"}
    counts = sorted({len(a["ports"]) for a in adapters if len(a["ports"]) > 1})
    several = ", ".join(f"{sum(1 for a in adapters if len(a['ports']) == n)} of them with {words.get(n, n)}"
                        for n in counts)
    return (f"The lab: network namespaces on this computer holding two local subnets ({subnet(config['a'])}, "
            f"{subnet(config['b'])})\nand one behind a router ({subnet(config['r'])}), with {len(adapters)} emulated "
            f"adapters of {ports} ports ({several}).\n"
            "cvnt.exe runs under Wine inside it; the lab has no link to this computer's network: no packet leaves it.")


def step(text):
    print("\n" + text, flush=True)


def cvnt(lab, cli, *args, timeout=120):
    """Runs cvnt with `args` in the lab's host namespace, showing the command and its output."""
    print("\n$ cvnt " + " ".join(args), flush=True)
    status, out, err = lab.wine([cli, "--dll", labkit.windows_path(lab.dll)] + list(args), timeout=timeout)
    sys.stdout.write(out)
    sys.stderr.write(err)
    sys.stdout.flush()
    return status


def inside(cli):
    lab = labkit.Lab()
    for name, emulator in lab.emulators.items():
        emulator.load(fleet.demo()[name])
    step("1. Every adapter port of the two local subnets and of the routed one (named by --remote), "
         "one row each:")
    status = cvnt(lab, cli, "discover", "--timeout", "1500", "--remote", REMOTE)
    if status != 0:
        return status
    step(f"2. Adapter {MOVED_MAC} moves to the static address {NEW_ADDRESS} (configure first finds it on "
         f"{SUBNET_A}):")
    status = cvnt(lab, cli, "configure", "--local", "off", "--remote", SUBNET_A, "--timeout", "500",
                  "--mac", MOVED_MAC, "--address", NEW_ADDRESS, timeout=400)
    if status != 0:
        return status
    step(f"3. A new search finds it at {NEW_ADDRESS}:")
    status = cvnt(lab, cli, "list", "--timeout", "1500", "--remote", REMOTE, "MACUAA=" + MOVED_MAC)
    if status == 0:
        step("To try cvnt by hand in a lab of these adapters that stays up: lab/lab.sh up --fleet demo")
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default=DEFAULT_CLI)
    parser.add_argument("--dll")
    args = parser.parse_args()
    if labkit.inside_lab():
        sys.exit(inside(os.environ["CVNT_DEMO_CLI"]))
    cli = os.path.abspath(args.cli)
    if not os.path.exists(cli):
        sys.exit(f"demo: {cli} is not built")
    os.environ["CVNT_DEMO_CLI"] = cli
    print(intro(), flush=True)
    sys.exit(labkit.run_in_new_lab(__file__, [], dll=args.dll))


if __name__ == "__main__":
    main()
