#!/usr/bin/python3
"""End-to-end tests of the plug-in in the network lab.

    /usr/bin/python3 lab/e2e/run_e2e.py [--dll PATH] [--host-exe PATH] [-k PATTERN] [TEST ...]

Builds one lab (lab/lab.sh run), runs every test_*.py of this directory in it (or the named
tests, e.g. test_discovery.RemoteSubnetTests), removes the lab whatever happens, checks that
nothing of it is left, and exits non-zero on any failure. Runs as root.
The plug-in defaults to build/win/src/cvntncf.dll and the host program to
build/win/tools/host/cvnthost.exe; the host program is compiled into a temporary directory when
it has not been built.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import labkit  # noqa: E402


def inside(args):
    loader = unittest.TestLoader()
    if args.k:
        loader.testNamePatterns = [f"*{p}*" for p in args.k]
    if args.tests:
        suite = loader.loadTestsFromNames(args.tests)
    else:
        suite = loader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    dll = os.environ.get("CVNT_DLL", "")
    print(f"run_e2e: plug-in {dll}{'' if os.path.exists(dll) else ' (missing)'}", flush=True)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    p.add_argument("--dll")
    p.add_argument("--host-exe")
    p.add_argument("--id", help="run id of the lab (default: random)")
    p.add_argument("-k", action="append", help="only tests whose name contains this")
    p.add_argument("tests", nargs="*")
    args = p.parse_args()
    if labkit.inside_lab():
        sys.exit(inside(args))
    passed = [a for a in sys.argv[1:]]
    sys.exit(labkit.run_in_new_lab(__file__, passed, dll=args.dll, host_exe=args.host_exe,
                                   run_id=args.id))


if __name__ == "__main__":
    main()
