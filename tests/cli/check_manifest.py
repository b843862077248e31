#!/usr/bin/python3
"""The application manifest inside an executable, read back from its resources.

    check_manifest.py WINDRES EXE

windres converts the executable's resources to a .res file, whose entries are read here:
exactly one RT_MANIFEST (24) with the id CREATEPROCESS_MANIFEST_RESOURCE_ID (1), the one the
loader applies to an .exe. Its XML must ask for the invoker's rights, name Windows 10/11 as
supported, and set the UTF-8 ANSI code page and long-path awareness in the namespaces that
Windows reads them from (an element in another namespace is silently ignored).
"""

import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SETTINGS_2019 = "http://schemas.microsoft.com/SMI/2019/WindowsSettings"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def read_id(data, at):
    """A type or name of a resource header: 0xFFFF and a number, or a NUL-ended UTF-16 text."""
    (first,) = struct.unpack_from("<H", data, at)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def resources(data):
    """(type, name, bytes) of every entry of a .res file; the first entry is an empty one."""
    at = 0
    while at + 8 <= len(data):
        size, header_size = struct.unpack_from("<II", data, at)
        kind, after = read_id(data, at + 8)
        name, _ = read_id(data, after)
        start = at + header_size
        yield kind, name, data[start:start + size]
        at = (start + size + 3) & ~3


def main():
    windres, exe = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as folder:
        res = os.path.join(folder, "resources.res")
        subprocess.run([windres, "-i", exe, "-J", "coff", "-O", "res", "-o", res], check=True)
        with open(res, "rb") as f:
            entries = list(resources(f.read()))
    manifests = [(name, body) for kind, name, body in entries if kind == RT_MANIFEST]
    assert [name for name, _ in manifests] == [1], "RT_MANIFEST entries: %r" % [n for n, _ in manifests]
    root = ElementTree.fromstring(manifests[0][1])

    assert root.tag == "{%s}assembly" % ASM_V1 and root.get("manifestVersion") == "1.0", root.tag
    identity = root.find("{%s}assemblyIdentity" % ASM_V1)
    assert identity is not None and identity.get("type") == "win32" and identity.get("name"), "assemblyIdentity"
    assert len(identity.get("version").split(".")) == 4, identity.get("version")

    levels = root.findall("{%s}trustInfo/{%s}security/{%s}requestedPrivileges/{%s}requestedExecutionLevel"
                          % (ASM_V3, ASM_V3, ASM_V3, ASM_V3))
    assert [(e.get("level"), e.get("uiAccess")) for e in levels] == [("asInvoker", "false")], levels

    supported = [e.get("Id") for e in root.findall("{%s}compatibility/{%s}application/{%s}supportedOS"
                                                    % (COMPATIBILITY, COMPATIBILITY, COMPATIBILITY))]
    assert supported == [WINDOWS_10_AND_11], supported

    settings = "{%s}application/{%s}windowsSettings/" % (ASM_V3, ASM_V3)
    code_pages = [e.text for e in root.findall(settings + "{%s}activeCodePage" % SETTINGS_2019)]
    assert code_pages == ["UTF-8"], code_pages  # case-sensitive for Windows
    long_paths = [e.text for e in root.findall(settings + "{%s}longPathAware" % SETTINGS_2016)]
    assert long_paths == ["true"], long_paths
    print("ok: manifest of %d bytes" % len(manifests[0][1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
