#!/usr/bin/python3
"""The demonstration of the README's first command: a discovery in a small lab.

    /usr/bin/python3 lab/demo.py [--cli PATH] [--dll PATH]

Builds a lab (two local subnets and a subnet behind a router), loads six emulated adapters into
it, one of them with two ports, runs the console program's discover in the lab's host namespace
with the remote subnet named, prints its table, and removes the lab. Runs as root.
"""

import argparse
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


def demo_fleet():
    """Six adapters of the standard fleet: two on subnet A (one with two ports), two on B,
    two behind the router."""
    config = fleet.standard()
    config["a"]["adapters"] = config["a"]["adapters"][:2]
    config["r"]["adapters"] = config["r"]["adapters"][:2]
    return config


def inside(cli):
    lab = labkit.Lab()
    for name, emulator in lab.emulators.items():
        emulator.load(demo_fleet()[name])
    argv = [cli, "--dll", labkit.windows_path(lab.dll), "discover", "--timeout", "1500", "--remote", REMOTE]
    print("cvnt discover --timeout 1500 --remote " + REMOTE, flush=True)
    status, out, err = lab.wine(argv, timeout=120)
    sys.stdout.write(out)
    sys.stderr.write(err)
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
    sys.exit(labkit.run_in_new_lab(__file__, [], dll=args.dll))


if __name__ == "__main__":
    main()
