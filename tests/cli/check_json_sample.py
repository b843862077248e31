#!/usr/bin/python3
"""Runs the JSON sample program (the command given as arguments) and checks its output with
Python's own JSON parser: valid JSON, ASCII only, and every byte value back as the code point
of the same number (Latin-1)."""

import json
import subprocess
import sys


def main():
    output = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, check=True).stdout
    text = output.decode("ascii")  # raises on anything but ASCII
    records = json.loads(text)
    assert isinstance(records, list) and len(records) == 2, records
    first, second = records
    expected = {"b%02x" % byte: "a" + chr(byte) + "z" for byte in range(256)}
    expected["every"] = "".join(chr(byte) for byte in range(256))
    assert list(first) == list(expected), "names or their order differ"
    for name, value in expected.items():
        assert first[name] == value, (name, first[name], value)
    assert list(second.items()) == [("ADAPTERPORT", "1"), ("NAME", "x")], second
    print("ok: %d fields" % len(first))
    return 0


if __name__ == "__main__":
    sys.exit(main())
