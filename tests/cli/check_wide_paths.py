#!/usr/bin/python3
"""cvnt.exe with paths and arguments outside the ANSI code page, and a folder path longer than
MAX_PATH (260). A Wine prefix, like a Western Windows, has the ANSI code page 1252, where the
A functions give '?' for Cyrillic or Japanese characters.

    check_wide_paths.py CVNT_EXE PLUGIN_DLL -- COMMAND...   (COMMAND runs an .exe: the emulator)

Checked: the program copied into such a folder finds the plug-in beside itself (--version
names it); the program loads a plug-in named by --dll in such a folder; an argument typed in
Cyrillic reaches the program as its UTF-8 bytes (the usage error quotes it).
"""

import os
import shutil
import subprocess
import sys
import tempfile

FOLDER = "Папка 日本 " + "д" * 100 + "/" + "x" * 150  # over 260 characters with the rest of the path


def run(command):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=60)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def main():
    exe, dll = sys.argv[1:3]
    emulator = sys.argv[4:] if sys.argv[3:4] == ["--"] else sys.argv[3:]
    top = tempfile.mkdtemp(prefix="cvnt-wide-")
    try:
        folder = os.path.join(top, FOLDER)
        os.makedirs(folder)
        assert len(windows_path(folder)) > 260
        for source in (exe, dll):
            shutil.copy(source, folder)
        shown = windows_path(os.path.join(folder, "cvntncf.dll"))

        status, out, err = run(emulator + [os.path.join(folder, "cvnt.exe"), "--version"])
        assert status == 0 and err == "", (status, out, err)
        assert out.splitlines()[1].endswith("(" + shown + ")"), out

        status, out, err = run(emulator + [exe, "--dll", shown, "--version"])
        assert status == 0 and err == "", (status, out, err)
        assert out.splitlines()[1].endswith("(" + shown + ")"), out

        status, out, err = run(emulator + [exe, "discover", "--timeout", "Бюро"])
        assert status == 2 and "not 'Бюро'" in err.splitlines()[0], (status, out, err)
    finally:
        shutil.rmtree(top)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
