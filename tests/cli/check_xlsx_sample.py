#!/usr/bin/python3
"""Runs the workbook sample program (the command given as arguments, with a file name added)
and reads what it wrote as a spreadsheet program would: Python's zipfile (every entry's CRC),
its XML parser (every part well-formed, which expat refuses otherwise), the shared strings
decoded by ECMA-376's escape _xHHHH_ back into the values, and openpyxl (Debian's
python3-openpyxl): every cell a text cell with the number format "@", the header row, the
values intact, the column widths."""

import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
HEADER = ["MACUAA", "SERIAL", "LOCATION", "NOTE", "=HYPERLINK"]
ROWS = [
    ["000400112233", "00123", "Büro 3, Süd", "=1+1", "@SUM(1)"],
    ["0004001a2b3c", "0007", "a&b<c>d \"q\" 'a' ]]>", "x\ty\nz\r\nw\r", "-2+3"],
    ["1E5", "1.50", "2026-12-24", "TRUE", "+1"],
    ["\x01\x1b[31m\x7f", "_x0041_", "\ufffe\uffff", "caf\u00e9", "\U0001f5a8 Drucker \u20ac \u30b8"],
    ["000400aabbcc", "", None, None, None],
]
PARTS = ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
         "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"]


def unescape(text):
    """ECMA-376 Part 1, 22.9.2.19: _xHHHH_ is the character U+HHHH (_x005F_ an underscore)."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def main():
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(sys.argv[1:] + ["sample.xlsx"], cwd=folder, check=True)
        path = os.path.join(folder, "sample.xlsx")
        with zipfile.ZipFile(path) as archive:
            assert archive.testzip() is None, "an entry's CRC is wrong"
            assert archive.namelist() == PARTS, archive.namelist()
            assert all(info.compress_type == zipfile.ZIP_STORED for info in archive.infolist())
            parts = {name: ET.fromstring(archive.read(name)) for name in PARTS}

        # The shared strings, decoded, and the cells that refer to them.
        strings = ["".join(t.text or "" for t in si.iter(MAIN + "t")) for si in parts["xl/sharedStrings.xml"]]
        strings = [unescape(s) for s in strings]
        cells = {}
        for c in parts["xl/worksheets/sheet1.xml"].iter(MAIN + "c"):
            assert c.get("t") == "s", c.attrib  # a shared string: no number, no formula
            assert c.find(MAIN + "f") is None
            cells[c.get("r")] = strings[int(c.find(MAIN + "v").text)]
        expected = {}
        for row, values in enumerate([HEADER] + ROWS, start=1):
            for column, value in enumerate(values):
                if value is not None:
                    expected["ABCDE"[column] + str(row)] = value
        assert cells == expected, (cells, expected)

        book = openpyxl.load_workbook(path)
        assert book.sheetnames == ["adapters"], book.sheetnames
        sheet = book["adapters"]
        assert sheet.max_row == len(ROWS) + 1 and sheet.max_column == len(HEADER), sheet.dimensions
        assert sheet.freeze_panes == "A2", sheet.freeze_panes
        for row, values in enumerate([HEADER] + ROWS, start=1):
            for column, value in enumerate(values, start=1):
                cell = sheet.cell(row=row, column=column)
                if value is None:
                    assert cell.value is None, (cell.coordinate, cell.value)
                    continue
                assert cell.data_type == "s", (cell.coordinate, cell.data_type)
                assert cell.number_format == "@", (cell.coordinate, cell.number_format)
                assert cell.font.b == (row == 1), cell.coordinate
                # openpyxl leaves _xHHHH_ as it stands (a spreadsheet turns it back): compare
                # those cells through the decoding above only.
                if "_x" not in value and all(ord(ch) >= 0x20 or ch in "\t\n\r" for ch in value) \
                        and value not in ("\ufffe\uffff",):
                    assert cell.value == value or (cell.value is None and value == ""), \
                        (cell.coordinate, cell.value, value)
        for key in ("000400112233", "00123", "0007", "Büro 3, Süd", "=1+1", "1E5", "2026-12-24"):
            assert key in [c.value for r in sheet.iter_rows() for c in r], key
        # Widths: the longest line of each column, two characters more: 000400112233, _x0041_,
        # the 19 characters of row 2's LOCATION, NOTE's 4 (x<TAB>y is 3), and row 4's last value
        # with its wide printer and katakana as two each (15).
        widths = {letter: sheet.column_dimensions[letter].width for letter in "ABCDE"}
        assert widths == {"A": 14, "B": 9, "C": 21, "D": 6, "E": 17}, widths
    print("ok: %d cells" % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main())
