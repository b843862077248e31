#!/usr/bin/python3
"""Checks the release package that the build's package target made.

    check_package.py --zip PATH --dll PATH --exe PATH --version V -- COMMAND...

The zip must hold exactly cvntncf.dll, cvnt.exe and README.txt in one folder named after the
zip, the two binaries byte for byte those of the build (the DLL the other tests ran), and a
README.txt of CR LF lines that names the version, every export and the client library.
Unpacked, its cvnt.exe (run by COMMAND, e.g. the emulator) must load the cvntncf.dll beside it
and print the version of both.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

EXPORTS = ["Initialize", "Uninitialize", "Discover", "Enumerate", "Configure", "ResolveHostName",
           "RegisterRemoteSubnets"]


def digest(data):
    return hashlib.sha256(data).hexdigest()


def main():
    parser = argparse.ArgumentParser()
    for name in ("--zip", "--dll", "--exe", "--version"):
        parser.add_argument(name, required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not os.path.exists(args.zip):
        print(f"{args.zip} is missing: make it with cmake --build BUILD --target package (scripts/build.sh does)")
        return 1
    folder = os.path.basename(args.zip)[:-len(".zip")]
    failures = []
    with zipfile.ZipFile(args.zip) as package:
        names = sorted(n for n in package.namelist() if not n.endswith("/"))
        expected = sorted(f"{folder}/{n}" for n in ("cvntncf.dll", "cvnt.exe", "README.txt"))
        if names != expected:
            print(f"the package holds {names}, not {expected}")
            return 1
        for name, built in (("cvntncf.dll", args.dll), ("cvnt.exe", args.exe)):
            with open(built, "rb") as f:
                if digest(package.read(f"{folder}/{name}")) != digest(f.read()):
                    failures.append(f"{name} in the package is not the built {built}: rebuild the package")
        readme = package.read(f"{folder}/README.txt").decode("ascii")
        if readme.count("\n") != readme.count("\r\n"):
            failures.append("README.txt has lines without CR LF")
        for word in [args.version, "cvntpcmc.dll"] + EXPORTS:
            if word not in readme:
                failures.append(f"README.txt does not name {word}")
        unpacked = tempfile.mkdtemp(prefix="cvnt-package.")
        try:
            package.extractall(unpacked)
            exe = os.path.join(unpacked, folder, "cvnt.exe")
            result = subprocess.run(command + [exe, "--version"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=120)
        finally:
            shutil.rmtree(unpacked, ignore_errors=True)
    out = result.stdout.decode("latin-1")
    version = re.escape(args.version)
    pattern = rf"cvnt {version}\r?\nplug-in {version} \(.*{re.escape(folder)}.cvntncf\.dll\)\r?\n"
    if result.returncode != 0 or not re.fullmatch(pattern, out):
        failures.append(f"the unpacked cvnt.exe --version: status {result.returncode}, {out!r}, "
                        f"{result.stderr.decode('latin-1')!r}")
    for failure in failures:
        print(failure)
    if not failures:
        print(f"ok: {args.zip}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
