#!/usr/bin/python3
"""Checks the two zips of the release package that the build's package target made.

    check_package.py --zip PATH --symbols PATH --dll PATH --exe PATH --version V
                     --company NAME --copyright TEXT --addr2line PATH -- COMMAND...

The release zip must hold exactly cvntncf.dll, cvnt.exe, README.txt and SHA256SUMS in one
folder named after the zip: the two binaries are the build's (the DLL the other tests ran) with
every section that is loaded byte for byte the same, but without debug information and with a
.gnu_debuglink section; SHA256SUMS holds the hash of each other file; README.txt has CR LF
lines and names the version, every export and the client library. The version resource of
each binary names the version, the company, the copyright and its own file name.

The symbols zip must hold exactly cvntncf.dll.debug and cvnt.exe.debug in one folder named
after it: each the debug information of its binary (the CRC-32 of the debuglink, the same
section layout), and with it beside the stripped DLL addr2line names every export at its
address, while the stripped DLL alone knows none.

Unpacked, the release zip's cvnt.exe (run by COMMAND, e.g. the emulator) must load the
cvntncf.dll beside it, print the version of both and find the adapter stand-in of
loopback_e2e.py on 127.0.0.1 (nothing leaves loopback).
"""

import argparse
import errno
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loopback_e2e  # noqa: E402

EXPORTS = ["Initialize", "Uninitialize", "Discover", "Enumerate", "Configure", "ResolveHostName",
           "RegisterRemoteSubnets", "ReportLastSearch"]
BINARIES = ["cvntncf.dll", "cvnt.exe"]


class PeFile:
    """The parts of a PE32+ image that the checks read: sections (long names through the COFF
    string table), the entry point, the export table and the version resource's strings."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        _, count, _, symbols, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not a PE32+ file")
        self.entry = struct.unpack_from("<I", data, optional + 16)[0]
        self.image_base = struct.unpack_from("<Q", data, optional + 24)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i) for i in range(16)]
        strings = symbols + 18 * symbol_count
        self.sections = []
        for i in range(count):
            raw_name, virtual_size, address, raw_size, raw_offset = struct.unpack_from(
                "<8sIIII", data, optional + optional_size + 40 * i)
            name = raw_name.rstrip(b"\0").decode("ascii")
            if name.startswith("/"):
                start = strings + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("ascii")
            self.sections.append((name, address, virtual_size, raw_offset, raw_size))

    def section(self, name):
        for s in self.sections:
            if s[0] == name:
                return s
        return None

    def contents(self, section):
        _, _, virtual_size, raw_offset, raw_size = section
        return self.data[raw_offset:raw_offset + min(virtual_size, raw_size)]

    def offset(self, rva):
        for _, address, virtual_size, raw_offset, raw_size in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_offset + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    def loaded_sections(self):
        """Every section but the debug information and its link: what the loader maps."""
        return [s for s in self.sections if not s[0].startswith(".debug_") and s[0] != ".gnu_debuglink"]

    def debuglink(self):
        """(file name, CRC-32) of the .gnu_debuglink section, or None."""
        section = self.section(".gnu_debuglink")
        if section is None:
            return None
        body = self.contents(section)
        name = body[:body.index(b"\0")]
        crc_at = (len(name) + 4) & ~3
        return name.decode("ascii"), struct.unpack_from("<I", body, crc_at)[0]

    def exports(self):
        """Export name to its address (image base included)."""
        rva, _ = self.directories[0]
        at = self.offset(rva)
        functions, names = struct.unpack_from("<II", self.data, at + 20)
        table, name_table, ordinals = struct.unpack_from("<III", self.data, at + 28)
        result = {}
        for i in range(names):
            name_at = self.offset(struct.unpack_from("<I", self.data, self.offset(name_table) + 4 * i)[0])
            name = self.data[name_at:self.data.index(b"\0", name_at)].decode("ascii")
            ordinal = struct.unpack_from("<H", self.data, self.offset(ordinals) + 2 * i)[0]
            function = struct.unpack_from("<I", self.data, self.offset(table) + 4 * ordinal)[0]
            result[name] = self.image_base + function
        return result

    def version_strings(self):
        """The StringFileInfo values of the version resource (type 16), first name and language."""
        rva, _ = self.directories[2]
        base = self.offset(rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, directory + 12)
            return [struct.unpack_from("<II", self.data, directory + 16 + 8 * i) for i in range(named + ids)]

        node = None
        for ident, target in entries(base):
            if ident == 16:
                node = target
        if node is None:
            return {}
        for _ in range(2):  # the name, then the language
            if not node & 0x80000000:
                raise ValueError("the version resource's directory is cut short")
            node = entries(base + (node & 0x7FFFFFFF))[0][1]
        data_rva, size = struct.unpack_from("<II", self.data, base + node)
        block = self.data[self.offset(data_rva):self.offset(data_rva) + size]
        values = {}
        read_block(block, 0, values)
        return values


def read_block(data, at, values, path=()):
    """Reads one VS_VERSIONINFO-style block (length, value length, type, UTF-16 key, value,
    children, each aligned to 4 bytes) and keeps the text values under StringFileInfo."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    if kind == 1 and len(path) == 3 and path[1] == "StringFileInfo":
        values[key] = data[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
    value_bytes = 2 * value_length if kind == 1 else value_length
    position = (position + value_bytes + 3) & ~3
    while position < end:
        position = (read_block(data, position, values, path + (key,)) + 3) & ~3
    return end


def digest(data):
    return hashlib.sha256(data).hexdigest()


def check_release(package, folder, args, failures):
    """The stripped binaries against the build's, SHA256SUMS and README.txt; returns the binaries."""
    binaries = {}
    for name, built_path in (("cvntncf.dll", args.dll), ("cvnt.exe", args.exe)):
        data = package.read(f"{folder}/{name}")
        binaries[name] = PeFile(data)
        with open(built_path, "rb") as f:
            built = PeFile(f.read())
        stripped = binaries[name]
        debug = [s[0] for s in stripped.sections if s[0].startswith(".debug_")]
        if debug or stripped.debuglink() is None:
            failures.append(f"{name}: debug sections {debug}, debuglink {stripped.debuglink()}")
        if len(data) * 2 > len(built.data):
            failures.append(f"{name}: {len(data)} bytes stripped, {len(built.data)} built")
        layout = [(s[0], s[1], s[2]) for s in stripped.loaded_sections()]
        if layout != [(s[0], s[1], s[2]) for s in built.loaded_sections()] or (stripped.entry, stripped.image_base) != (
                built.entry, built.image_base):
            failures.append(f"{name} in the package is laid out otherwise than {built_path}: rebuild the package")
            continue
        for section, built_section in zip(stripped.loaded_sections(), built.loaded_sections()):
            if stripped.contents(section) != built.contents(built_section):
                failures.append(f"{name}: section {section[0]} is not that of {built_path}: rebuild the package")
        values = stripped.version_strings()
        expected = {"CompanyName": args.company, "LegalCopyright": args.copyright, "FileVersion": args.version,
                    "ProductVersion": args.version, "OriginalFilename": name}
        for key, value in expected.items():
            if values.get(key) != value:
                failures.append(f"{name}: version resource {key} is {values.get(key)!r}, not {value!r}")
    # The company of the resources is the one whose key the plug-in's settings live under.
    if args.company.encode("ascii") + b"\0" not in binaries["cvntncf.dll"].data:
        failures.append(f"the plug-in holds no company key {args.company!r}")

    sums = package.read(f"{folder}/SHA256SUMS").decode("ascii")
    expected_names = sorted(BINARIES + ["README.txt"])
    lines = sums.split("\n")
    if lines[-1] != "" or not all(re.fullmatch(r"[0-9a-f]{64}  \S+", line) for line in lines[:-1]):
        failures.append(f"SHA256SUMS is not in the format of sha256sum: {sums!r}")
    else:
        listed = {line[66:]: line[:64] for line in lines[:-1]}
        if sorted(listed) != expected_names:
            failures.append(f"SHA256SUMS lists {sorted(listed)}, not {expected_names}")
        for name, hash_text in listed.items():
            if name in expected_names and digest(package.read(f"{folder}/{name}")) != hash_text:
                failures.append(f"SHA256SUMS: the hash of {name} is wrong")

    readme = package.read(f"{folder}/README.txt").decode("ascii")
    if readme.count("\n") != readme.count("\r\n"):
        failures.append("README.txt has lines without CR LF")
    for word in [args.version, "cvntpcmc.dll", "SHA256SUMS"] + EXPORTS:
        if word not in readme:
            failures.append(f"README.txt does not name {word}")
    return binaries


def check_symbols(symbols, folder, binaries, failures):
    """Each debug file against the stripped binary that links to it."""
    debug_files = {}
    for name, stripped in binaries.items():
        data = symbols.read(f"{folder}/{name}.debug")
        debug_files[name] = data
        link = stripped.debuglink()
        if link != (f"{name}.debug", zlib.crc32(data)):
            failures.append(f"{name} links to {link}, not to {name}.debug with CRC {zlib.crc32(data):#010x}")
        debug = PeFile(data)
        if debug.section(".debug_info") is None or debug.section(".debug_line") is None:
            failures.append(f"{name}.debug holds no .debug_info or .debug_line")
        if [(s[0], s[1], s[2]) for s in debug.loaded_sections()] != [(s[0], s[1], s[2])
                                                                    for s in stripped.loaded_sections()]:
            failures.append(f"{name}.debug describes sections other than those of {name}")
    return debug_files


def functions_at(addr2line, binary, addresses):
    result = subprocess.run([addr2line, "-f", "-e", binary] + [f"{a:#x}" for a in addresses], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, check=True)
    lines = result.stdout.decode().splitlines()
    return [(lines[2 * i], lines[2 * i + 1]) for i in range(len(addresses))]


def check_debugger_view(addr2line, unpacked, binaries, debug_files, failures):
    """A debugger's view of the released DLL: no names alone, the exports' names and source
    lines once its debug file lies beside it."""
    dll = os.path.join(unpacked, "cvntncf.dll")
    exports = binaries["cvntncf.dll"].exports()
    if sorted(exports) != sorted(EXPORTS):
        failures.append(f"the released plug-in exports {sorted(exports)}")
        return
    names = sorted(exports)
    alone = functions_at(addr2line, dll, [exports[n] for n in names])
    if any(function != "??" for function, _ in alone):
        failures.append(f"the stripped plug-in names its functions by itself: {alone}")
    for name, data in debug_files.items():
        with open(os.path.join(unpacked, name + ".debug"), "wb") as f:
            f.write(data)
    found = functions_at(addr2line, dll, [exports[n] for n in names])
    for name, (function, line) in zip(names, found):
        if function != name or not re.search(r"\.cpp:\d+$", line) or line.endswith(":0"):
            failures.append(f"with its symbols, the address of {name} gives {function} at {line}")
    program = binaries["cvnt.exe"]
    [(function, line)] = functions_at(addr2line, os.path.join(unpacked, "cvnt.exe"), [program.image_base + program.entry])
    if function == "??" or line.startswith("??"):
        failures.append(f"with its symbols, the entry point of cvnt.exe gives {function} at {line}")


def run(command, *args):
    result = subprocess.run(command + list(args), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=120)
    return result.returncode, result.stdout.decode("latin-1"), result.stderr.decode("latin-1")


def loopback_responder():
    """The adapter stand-in on 127.0.0.1:5353. ctest's lock keeps this build's own users of the
    port apart; a test run of another build may hold it for a while, so wait for it (bounded)."""
    deadline = time.monotonic() + 240
    while True:
        try:
            return loopback_e2e.Responder()
        except OSError as error:
            if error.errno != errno.EADDRINUSE or time.monotonic() > deadline:
                raise
            time.sleep(0.5)


def check_programs(command, exe, version, folder, failures):
    """The unpacked program and plug-in at work: the versions, then a search of 127.0.0.1."""
    status, out, err = run(command, exe, "--version")
    version = re.escape(version)
    pattern = rf"cvnt {version}\r?\nplug-in {version} \(.*{re.escape(folder)}.cvntncf\.dll\)\r?\n"
    if status != 0 or not re.fullmatch(pattern, out):
        failures.append(f"the unpacked cvnt.exe --version: status {status}, {out!r}, {err!r}")
    responder = loopback_responder()
    responder.start()
    try:
        status, out, err = run(command, exe, "discover", *loopback_e2e.SEARCH, "--raw")
    finally:
        responder.stop()
    records = [dict(loopback_e2e.elements(r)) for r in loopback_e2e.lines_of(out)]
    ports = [(r.get("MACUAA"), r.get("ADAPTERPORT"), r.get("BROADCASTADDRESS")) for r in records]
    if status != 0 or ports != [("000400a112c3", "1", "127.0.0.1"), ("000400a112c3", "2", "127.0.0.1")]:
        failures.append(f"the unpacked cvnt.exe discover of the loopback adapter: status {status}, {ports}, {err!r}")
    elif len(responder.queries) != 2:  # the query and its copy, within the first half of the time-out
        failures.append(f"the loopback adapter got {len(responder.queries)} queries, not 2")


def main():
    parser = argparse.ArgumentParser()
    for name in ("--zip", "--symbols", "--dll", "--exe", "--version", "--company", "--copyright", "--addr2line"):
        parser.add_argument(name, required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    for path in (args.zip, args.symbols):
        if not os.path.exists(path):
            print(f"{path} is missing: make it with cmake --build BUILD --target package (scripts/build.sh does)")
            return 1
    folder = os.path.basename(args.zip)[:-len(".zip")]
    symbols_folder = os.path.basename(args.symbols)[:-len(".zip")]
    failures = []
    unpacked = tempfile.mkdtemp(prefix="cvnt-package.")
    try:
        with zipfile.ZipFile(args.zip) as package, zipfile.ZipFile(args.symbols) as symbols:
            for archive, top, files in ((package, folder, BINARIES + ["README.txt", "SHA256SUMS"]),
                                        (symbols, symbols_folder, [n + ".debug" for n in BINARIES])):
                names = sorted(n for n in archive.namelist() if not n.endswith("/"))
                expected = sorted(f"{top}/{n}" for n in files)
                if names != expected:
                    print(f"{archive.filename} holds {names}, not {expected}")
                    return 1
            binaries = check_release(package, folder, args, failures)
            debug_files = check_symbols(symbols, symbols_folder, binaries, failures)
            package.extractall(unpacked)
        exe = os.path.join(unpacked, folder, "cvnt.exe")
        check_programs(command, exe, args.version, folder, failures)
        check_debugger_view(args.addr2line, os.path.join(unpacked, folder), binaries, debug_files, failures)
    finally:
        shutil.rmtree(unpacked, ignore_errors=True)
    for failure in failures:
        print(failure)
    if not failures:
        print(f"ok: {args.zip} and {args.symbols}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
