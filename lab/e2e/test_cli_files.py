"""Files that cvnt.exe writes for spreadsheets and scripts, under Wine in the lab host namespace,
read back as their readers read them.

- --csv read with Python's csv module with ",", ";" and a tab as the separator, both honouring
  the quotes and splitting on the separator alone (as Calc does with a separator chosen in its
  import dialog): no cell begins with "=", "+", "-" or "@", also for values that hold a ";" or
  a tab before a formula ("Room 7;=1+1;", "a;=CHAR(72)&CHAR(73);", "x<TAB>=2+2<TAB>y"). The file
  begins with the UTF-8 byte order mark; --csv-raw has none and keeps every value exact.
- --xlsx read with openpyxl: every cell a text cell, the header row, every record's values in
  their tag's columns, 000400112233, 00123 and "Büro 3, Süd" intact, a control character as
  the workbook's _xHHHH_ escape.
- --raw redirected to a file: the records byte for byte, values holding LF, CR and CR LF.

Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

import csv
import io
import os
import re
import subprocess
import tempfile

import fleet
import oracle
from labkit import LabTestCase, windows_path

import openpyxl

SUBNET_A = "10.231.1.0:255.255.255.0"
PASS_A = ("10.231.1.0", "10.231.1.255")
SEARCH_A = ["--timeout", "1000", "--local", "off", "--remote", SUBNET_A]
BOM = b"\xef\xbb\xbf"
FORMULA_START = ("=", "+", "-", "@")

SPREADSHEET = fleet.adapter(
    "000400112233", "10.231.1.81", "255.255.255.0", "10.231.1.254",
    props=[["SERIAL", "00123"], ["LOCATION", "Büro 3, Süd"], ["ROOM", "Room 7;=1+1;"],
           ["GREETING", "a;=CHAR(72)&CHAR(73);"], ["SUM", "x\t=2+2\ty"], ["MODEL", "=cmd|' /C calc'!A0"],
           ["CONTACT", "+1+2"], ["FIRMWARE", "-2+3"], ["NOTE", "@SUM(1+1)"], ["LEAD", "\t=1+1"],
           ["ESCAPED", "\x1b[31mred\x07"], ["MARKUP", "R&D's lab"]])
SECOND = fleet.adapter("0004001a2b3c", "10.231.1.82", "255.255.255.0", "",
                       props=[["SERIAL", "0007"], ["LOCATION", "Hall; 2nd floor"]])
LINE_BREAKS = fleet.adapter(
    "000400e40001", "10.231.1.83", "255.255.255.0", "10.231.1.254",
    props=[["NOTE", "line\nfeed"], ["REMARK", "carriage\rreturn"], ["CRLF", "both\r\nends"],
           ["TAIL", "end\r\n"], ["LOCATION", "Büro 3, Süd"]])


def guarded(value):
    """A value as --csv writes it: an apostrophe before a formula character that begins the
    value or follows a ";" or a tab."""
    out, start = "", True
    for ch in value:
        if start and ch in "=+-@\t\r":
            out += "'"
        start = ch in ";\t"
        out += ch
    return out


def fields(record):
    """A record's tags and values, the first occurrence of a tag winning, in record order."""
    result = {}
    for name in oracle.list_tags(record):
        result.setdefault(name, oracle.get_tag_value(record, name)[1])
    return result


def ooxml_unescape(text):
    """ECMA-376's _xHHHH_ back into its character (openpyxl leaves it as it stands)."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


class CliFileTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        for emu in self.lab.emulators.values():
            emu.load({"adapters": []})
        self.emu = self.lab.emu("a")

    def run_cvnt(self, *args, timeout=300):
        """cvnt.exe with standard output into a file: (status, the bytes of standard output,
        standard error, a description of the run)."""
        argv = [self.lab.cli, "--dll", windows_path(self.lab.dll)] + list(args)
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run([self.lab.sh, "wine", self.lab.dir] + argv, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            data, text = out.read(), err.read().decode(errors="replace")
        run = f"argv: {argv!r}\nexit: {status}\nstdout:\n{data[:4000]!r}\nstderr:\n{text[-2000:]}"
        self.assertEqual(status, 0, run)
        return data, text, run

    def expected(self, *adapters):
        """The records of the adapters loaded, in the plug-in's order."""
        records = []
        for adapter in adapters:
            records += oracle.expected_records(self.emu.adapter(adapter["mac"]), *PASS_A)
        return oracle.table(records)

    # --- --csv ---

    def test_csv_read_with_every_separator_starts_no_cell_with_a_formula(self):
        self.emu.load({"adapters": [SPREADSHEET, SECOND]})
        data, err, run = self.cvnt_csv("--csv")
        self.assertTrue(data.startswith(BOM + b"MACUAA,"), run)
        text = data.decode("utf-8-sig")
        for separator in (",", ";", "\t"):
            quoting = [csv.QUOTE_MINIMAL] if separator == "," else [csv.QUOTE_MINIMAL, csv.QUOTE_NONE]
            for mode in quoting:
                with self.subTest(separator=separator, quotes=mode != csv.QUOTE_NONE):
                    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=separator, quoting=mode))
                    self.assertGreater(len(rows), 2, run)
                    starts = [cell for row in rows for cell in row if cell.startswith(FORMULA_START)]
                    self.assertEqual(starts, [], run)

        # Read by the quotes, each value is the adapter's with its guards.
        rows = list(csv.reader(io.StringIO(text, newline="")))
        header = rows[0]
        records = self.expected(SPREADSHEET, SECOND)
        self.assertEqual(len(rows), len(records) + 1, run)
        for record, row in zip(records, rows[1:]):
            values = fields(record)
            for tag, value in values.items():
                if tag == "BROADCASTADDRESS":
                    continue
                with self.subTest(tag=tag, value=value):
                    self.assertEqual(row[header.index(tag)], guarded(value), run)
        mine = dict(zip(header, rows[1]))
        self.assertEqual(mine["ROOM"], "Room 7;'=1+1;", run)
        self.assertEqual(mine["GREETING"], "a;'=CHAR(72)&CHAR(73);", run)
        self.assertEqual(mine["SUM"], "x\t'=2+2\ty", run)
        self.assertEqual((mine["MACUAA"], mine["SERIAL"], mine["LOCATION"]), ("000400112233", "00123", "Büro 3, Süd"))

    def test_csv_raw_keeps_every_value_exact_without_a_byte_order_mark(self):
        self.emu.load({"adapters": [SPREADSHEET, SECOND]})
        data, err, run = self.cvnt_csv("--csv-raw")
        self.assertTrue(data.startswith(b"MACUAA,"), run)
        rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
        header = rows[0]
        records = self.expected(SPREADSHEET, SECOND)
        self.assertEqual(len(rows), len(records) + 1, run)
        for record, row in zip(records, rows[1:]):
            for tag, value in fields(record).items():
                if tag != "BROADCASTADDRESS":
                    self.assertEqual(row[header.index(tag)], value, run)

    def cvnt_csv(self, option):
        data, err, run = self.run_cvnt("discover", option, *SEARCH_A)
        self.assertEqual(err, "", run)
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), run)  # CR LF, never CR CR LF
        return data, err, run

    # --- --xlsx ---

    def test_xlsx_holds_every_value_as_a_text_cell(self):
        self.emu.load({"adapters": [SPREADSHEET, SECOND, LINE_BREAKS]})
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "Büro adapters.xlsx")
            data, err, run = self.run_cvnt("discover", "--xlsx", windows_path(path), *SEARCH_A)
            records = self.expected(SPREADSHEET, SECOND, LINE_BREAKS)
            self.assertEqual(data, b"", run)
            self.assertRegex(err, rf"^cvnt: wrote {len(records)} adapter ports to [^\n]*Büro adapters\.xlsx\r?\n$")
            book = openpyxl.load_workbook(path)
        sheet = book.active
        rows = list(sheet.iter_rows())
        header = [cell.value for cell in rows[0]]
        self.assertEqual(header[:6], ["MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY",
                                      "SUBNETADDRESS"], run)
        self.assertNotIn("BROADCASTADDRESS", header, run)
        self.assertEqual(len(rows), len(records) + 1, run)
        for record, row in zip(records, rows[1:]):
            values = fields(record)
            for column, cell in zip(header, row):
                with self.subTest(record=values["MACUAA"], column=column):
                    if column not in values:
                        self.assertIsNone(cell.value)
                        continue
                    self.assertEqual(cell.data_type, "s", run)
                    self.assertEqual(cell.number_format, "@", run)
                    self.assertEqual(ooxml_unescape(cell.value or ""), values[column], run)
        cells = {(row[0].value, header[index]): cell.value for row in rows[1:] for index, cell in enumerate(row)}
        self.assertEqual(cells[("000400112233", "SERIAL")], "00123")
        self.assertEqual(cells[("0004001a2b3c", "SERIAL")], "0007")
        self.assertEqual(cells[("000400112233", "LOCATION")], "Büro 3, Süd")
        self.assertEqual(cells[("000400112233", "ROOM")], "Room 7;=1+1;")  # text: no apostrophe needed
        self.assertEqual(cells[("000400112233", "ESCAPED")], "_x001B_[31mred_x0007_")
        self.assertEqual(cells[("000400e40001", "CRLF")], "both\r\nends")
        self.assertTrue(all(isinstance(cell.value, str) for row in rows for cell in row if cell.value is not None))

    # --- --raw ---

    def test_raw_to_a_file_is_byte_for_byte(self):
        self.emu.load({"adapters": [LINE_BREAKS, SECOND]})
        data, err, run = self.run_cvnt("discover", "--raw", *SEARCH_A)
        self.assertEqual(err, "", run)
        records = self.expected(LINE_BREAKS, SECOND)
        self.assertEqual(data, b"".join(record.encode() + b"\n" for record in records), run)
        for value in (b"line\nfeed", b"carriage\rreturn", b"both\r\nends", b"end\r\n</TAIL>"):
            self.assertIn(value, data, run)


if __name__ == "__main__":
    import unittest
    unittest.main()
