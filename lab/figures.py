#!/usr/bin/python3
"""Figures of the plug-in's discovery, measured in a lab of its own (not a test).

    /usr/bin/python3 lab/figures.py [--dll PATH] [--host-exe PATH] [--repeat N]

Prints, in one run:
  1. how many of 1000 adapters that answer one pass in a burst the plug-in records, next to
     what a plain Python reader with a large receive buffer receives of the same burst;
  2. the wall time of one Discover over n targets against n times the time-out
     (n single hosts behind the router, searched by unicast), and the cost per pass beyond it.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))

import fleet  # noqa: E402
import labkit  # noqa: E402

REMOTE_HOSTS = ["172.31.228.11", "172.31.228.12", "172.31.229.40"] + \
    [f"172.31.230.{i}" for i in range(1, 14)]
R_ENTRY = "172.31.228.0:255.255.252.0;"
R_BCAST = "172.31.231.255"


def discover(lab, text, flt=None):
    ops = ["init", "discover", text] + (["enumerate", flt] if flt is not None else [])
    run = lab.host(*ops, timeout=600)
    if run.returncode != 0 or not run.of("discover"):
        raise SystemExit("host program failed:\n" + run.describe())
    return run


def timing(lab, repeat):
    print("2. Discover over n targets against n x time-out")
    print("   (UNICAST 1, n single hosts behind the router; three of them have an adapter)")
    print(f"   {'time-out':>9} {'n':>3} {'n x time-out':>13} {'wall time':>10} {'beyond, per pass':>17}")
    for t in (200, 500):
        for n in (1, 2, 4, 8, 16):
            entries = "".join(f"{h}:255.255.252.0;" for h in REMOTE_HOSTS[:n])
            text = f"<TIMEOUT>{t}</TIMEOUT><UNICAST>1</UNICAST><RemoteSubnets>{entries}</RemoteSubnets>"
            walls = [discover(lab, text).of("discover")[0].ms for _ in range(repeat)]
            wall = min(walls)
            print(f"   {t:>6} ms {n:>3} {n * t:>10} ms {wall:>7} ms {(wall - n * t) / n:>14.1f} ms")
    print()


def burst(lab, repeat):
    print("1. 1000 adapters answering one pass in a burst (remote subnet, time-out 3000 ms)")
    print(f"   {'spread':>8} {'replies sent':>13} {'recorded by the plug-in':>24} {'received by a plain reader':>27}")
    emu = lab.emu("r")
    for spread in (100, 0):
        emu.load(fleet.many(1000, "172.31.228.0/22", spread_ms=spread))
        for _ in range(repeat):
            emu.clear()
            run = discover(lab, f"<TIMEOUT>3000</TIMEOUT><RemoteSubnets>{R_ENTRY}</RemoteSubnets>", "")
            sent = sum(a["discovery_replies"] for a in emu.state()["adapters"])
            found = len({r for r in run.of("enumerate")[0].records})
            reference = len(lab.probe("host", "query", R_BCAST, "--wait", "3")["replies"])
            print(f"   {spread:>5} ms {sent:>13} {found:>19}/1000 {reference:>22}/1000")
    print()


def inside(args):
    lab = labkit.Lab()
    if not os.path.exists(lab.dll):
        raise SystemExit(f"plug-in not built: {lab.dll}")
    print(f"plug-in: {os.environ.get('CVNT_DLL')}\n")
    # The burst first: the timing part sends to absent hosts whose addresses the burst fleet
    # would take over while the router still holds those packets.
    burst(lab, args.repeat)
    config = fleet.standard()
    for name, emu in lab.emulators.items():
        emu.load(config[name])
    timing(lab, args.repeat)
    # Figures of parallel passes go here, as section 3, after the sequential ones above.
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--dll")
    p.add_argument("--host-exe")
    p.add_argument("--repeat", type=int, default=1, help="runs per row (timing: the fastest counts)")
    args = p.parse_args()
    if labkit.inside_lab():
        sys.exit(inside(args))
    sys.exit(labkit.run_in_new_lab(__file__, sys.argv[1:], dll=args.dll, host_exe=args.host_exe))


if __name__ == "__main__":
    main()
