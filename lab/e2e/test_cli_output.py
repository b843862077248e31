"""What cvnt.exe prints of the records, under Wine in the lab host namespace.

- Many distinct tags: 64 adapters on subnet A, each sending 1,000 keys of its own. The table
  stays within 120 characters (standard output is a file, not a console) and shows the usual
  columns, a line on standard error says how many tags it left out, and the run ends within a
  bound beyond the time-out (an anti-hang bound far above the second or two it takes; the
  table that grew a column per tag took about 20 s for such a fleet). --csv keeps every
  column and --json every tag; --xlsx the 16,384 columns a sheet holds, and says so.
- --columns as a table of cases: the order given, a tag no record carries, with --csv.
- CSV cells that a spreadsheet would run as formulas, read back with Python's csv module:
  with --csv each begins with an apostrophe (and one stands after a tab that comes before
  one), with --csv-raw each is as the adapter sent it (test_cli_files.py reads such files
  with other separators).
- A value in UTF-8 ("Büro 3, Süd") shown as text by the table, --json and --csv, and matched
  by a filter typed on the command line.
- Hidden characters in a value (bidirectional controls, zero-width characters, U+2028, a tag
  character): on a console (cvnt.exe's standard output a terminal, which Wine makes a console)
  the table, --raw, --csv, --json and watch show each escaped (\u202e, \U000e0041); redirected
  to a file the value keeps them. A targets file whose bad line is 32 MiB of terminal sequences
  and hidden characters gets a usage error of a few hundred bytes, escaped.

Skipped when cvnt.exe is not built ($CVNT_CLI).
"""

import csv
import io
import json
import os
import re
import tempfile
import time

import openpyxl

import fleet
from labkit import LabTestCase, measures_time, windows_path
from test_cli_files import guarded as guarded_cell

SUBNET_A = "10.231.1.0:255.255.255.0"
TIMEOUT_MS = 1000
SEARCH_A = ["--timeout", str(TIMEOUT_MS), "--local", "off", "--remote", SUBNET_A]
MANY, KEYS = 64, 1000
# The whole run, Wine's start included; without the mend the run took about 20 s.
BOUND_S = TIMEOUT_MS / 1000 + 8
WIDTH = 120
ALPHABET = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"


def key(n):
    """A key of three characters for n < 26 * 62 * 62, lower case first: no key of the standard
    fleet and no other n has it."""
    return ALPHABET[10 + n // (62 * 62)] + ALPHABET[n // 62 % 62] + ALPHABET[n % 62]


def many_keys_fleet():
    """MANY one-port adapters whose replies carry KEYS keys of their own each ("abc v": five
    bytes and a length byte per key, so that a reply stays within one 8 KiB datagram)."""
    config = fleet.many(MANY, "10.231.1.0/24", first_host=100, mac_prefix="0004e1")
    for index, adapter in enumerate(config["adapters"]):
        adapter["props"] = [[key(index * KEYS + k), "v"] for k in range(KEYS)]
    return config


FORMULAS = [  # (tag, value): each value begins with a character that a spreadsheet runs
    ("MODEL", "=cmd|' /C calc'!A0"),
    ("LOCATION", "@SUM(1+1)"),
    ("CONTACT", "+1+2"),
    ("FIRMWARE", "-2+3"),
    ("NOTE", "\t=1+1"),
    ("REMARK", "\r=1+1"),
]
FORMULA_TAG = "=HYPERLINK"   # a tag name is a cell of the header row
INJECTING = fleet.adapter("000400e20001", "10.231.1.71", "255.255.255.0",
                          props=[[t, v] for t, v in FORMULAS], host_extra=[f"{FORMULA_TAG} 7"])

UTF8_LOCATION = "Büro 3, Süd"
UTF8_NAME = "Drucker € 🖨"
UTF8 = fleet.adapter("000400e30001", "10.231.1.72", "255.255.255.0",
                     props=[["LOCATION", UTF8_LOCATION], ["NAME", UTF8_NAME]])


HIDDEN = "exe.\u202etxt\u200b \u2066x\u2069\u200e\u061c \ufeff\u2028\U000e0041"
HIDDEN_SHOWN = r"exe.\u202etxt\u200b \u2066x\u2069\u200e\u061c \ufeff\u2028\U000e0041"
HIDDEN_JSON = r"exe.\u202etxt\u200b \u2066x\u2069\u200e\u061c \ufeff\u2028\udb40\udc41"
HIDING = fleet.adapter("000400e40001", "10.231.1.73", "255.255.255.0", props=[["MODEL", HIDDEN]])
HIDDEN_CHARACTERS = "\u202e\u200b\u2066\u2069\u200e\u061c\ufeff\u2028\U000e0041"
# What Wine's console adds on the terminal: cursor, erase and mode sequences, and the line ends.
TERMINAL_SEQUENCE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r")


def table_lines(out):
    return [line.rstrip("\r") for line in out.split("\n") if line.rstrip("\r")]


def csv_rows(out):
    """The rows of --csv or --csv-raw; --csv's file begins with the byte order mark."""
    return list(csv.reader(io.StringIO(out.removeprefix("\ufeff"), newline="")))


class CliOutputTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        for emu in self.lab.emulators.values():
            emu.load({"adapters": []})

    def cvnt(self, *args, timeout=300):
        argv = [self.lab.cli, "--dll", windows_path(self.lab.dll)] + list(args)
        start = time.monotonic()
        status, out, err = self.lab.wine(argv, timeout=timeout)
        seconds = time.monotonic() - start
        run = (f"argv: {argv!r}\nexit: {status}\nseconds: {seconds:.1f}\nstdout:\n{out[:4000]}\n"
               f"stderr:\n{err[-2000:]}")
        self.assertEqual(status, 0, run)
        return out, err, seconds, run

    # --- many distinct tags ---

    @measures_time
    def test_many_distinct_tags_give_a_bounded_table_in_bounded_time(self):
        self.lab.emu("a").load(many_keys_fleet())
        out, err, seconds, run = self.cvnt("discover", *SEARCH_A)
        print(f"\n    table of {MANY} replies x {KEYS} keys: {seconds:.2f} s "
              f"(time-out {TIMEOUT_MS} ms)", end=" ", flush=True)
        lines = table_lines(out)
        self.assertEqual(len(lines), MANY + 2, run)
        for line in lines:
            self.assertLessEqual(len(line), WIDTH, run)
        self.assertEqual(lines[0].split(), ["MAC", "address", "port", "IP", "address", "netmask", "gateway",
                                            "PORTNAME", "subnet"], run)
        self.assertIn(f"cvnt: the table leaves out {MANY * KEYS} tags", err, run)
        self.assertLess(seconds, BOUND_S, run)

    def test_csv_and_json_keep_every_tag_of_many(self):
        self.lab.emu("a").load(many_keys_fleet())
        out, err, seconds, run = self.cvnt("discover", "--csv", *SEARCH_A)
        print(f"\n    --csv of {MANY} replies x {KEYS} keys: {seconds:.2f} s, {len(out)} characters",
              end=" ", flush=True)
        rows = csv_rows(out)
        self.assertEqual(len(rows), MANY + 1, run)
        header = rows[0]
        self.assertEqual(header[:6], ["MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY",
                                      "SUBNETADDRESS"], run)
        self.assertEqual(len(header), 6 + 1 + MANY * KEYS, run)   # PORTNAME and every key
        self.assertTrue(all(len(row) == len(header) for row in rows), run)
        self.assertEqual(err, "", run)
        self.assertLess(seconds, BOUND_S, run)

        out, err, seconds, run = self.cvnt("discover", "--json", *SEARCH_A)
        records = json.loads(out)
        self.assertEqual(len(records), MANY, run)
        mine = {r["MACUAA"]: r for r in records}
        first = mine["0004e1000000"]
        self.assertEqual([k for k in first if k == key(0) or k == key(KEYS - 1)], [key(0), key(KEYS - 1)])
        self.assertEqual(sum(1 for r in records for k in r if len(k) == 3 and k[0].islower()), MANY * KEYS)
        self.assertLess(seconds, BOUND_S, run)

    def test_xlsx_of_many_tags_keeps_the_columns_a_sheet_holds(self):
        self.lab.emu("a").load(many_keys_fleet())
        columns = 6 + 1 + MANY * KEYS   # the first columns, PORTNAME and every key
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "many.xlsx")
            out, err, seconds, run = self.cvnt("discover", "--xlsx", windows_path(path), *SEARCH_A)
            size = os.path.getsize(path)
            print(f"\n    --xlsx of {MANY} replies x {KEYS} keys: {seconds:.2f} s, {size} bytes",
                  end=" ", flush=True)
            self.assertEqual(out, "", run)
            self.assertEqual(err.replace("\r\n", "\n"), f"cvnt: wrote {MANY} adapter ports to {windows_path(path)}\n"
                                  f"cvnt: the workbook leaves out {columns - 16384} tags beyond the 16384 "
                                  "columns a sheet holds; --columns TAG,... chooses the columns, --json shows "
                                  "every tag\n", run)
            sheet = openpyxl.load_workbook(path, read_only=True).active
            rows = list(sheet.iter_rows(values_only=True))
        self.assertEqual(len(rows), MANY + 1, run)
        self.assertEqual(len(rows[0]), 16384, run)
        self.assertEqual(rows[0][:7], ("MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY",
                                       "SUBNETADDRESS", "PORTNAME"), run)
        self.assertEqual(rows[0][7], key(0), run)
        self.assertLess(seconds, BOUND_S, run)

    # --- --columns ---

    def test_columns_choose_the_table_and_the_csv(self):
        self.lab.emu("a").load(fleet.standard()["a"])
        cases = [
            # (options, header cells, cells of the record of 000400a112c3 port 2)
            (["--columns", "ADAPTERPORT,MACUAA"], ["port", "MAC", "address"], ["2", "000400a112c3"]),
            (["--columns", "PORTSTATUS,NOSUCHTAG,SERIAL"], ["port", "status", "NOSUCHTAG", "SERIAL"],
             ["Paper out", "", "NA3-0001"]),
            (["--csv", "--columns", "SERIAL,NOSUCHTAG,ADAPTERPORT,MACUAA"],
             ["SERIAL", "NOSUCHTAG", "ADAPTERPORT", "MACUAA"], ["NA3-0001", "", "2", "000400a112c3"]),
            (["--csv-raw", "--columns=BROADCASTADDRESS,ADAPTERPORT"], ["BROADCASTADDRESS", "ADAPTERPORT"],
             ["10.231.1.255", "2"]),
        ]
        for options, header, cells in cases:
            with self.subTest(options=options):
                out, err, _, run = self.cvnt("list", *SEARCH_A, *options, "MACUAA=000400a112c3")
                self.assertEqual(err, "", run)
                if "--csv" in options or "--csv-raw" in options:
                    rows = csv_rows(out)
                    self.assertEqual(rows[0], header, run)
                    self.assertEqual(len(rows), 3, run)
                    self.assertEqual(rows[2], cells, run)
                else:
                    lines = table_lines(out)
                    self.assertEqual(lines[0].split(), header, run)
                    self.assertEqual(len(lines), 4, run)
                    # The cells by the columns of the heading (two blanks between columns).
                    rule = lines[1]
                    starts = [0] + [i + 2 for i in range(len(rule) - 1) if rule[i:i + 2] == "  "]
                    ends = starts[1:] + [None]
                    row = [lines[3][s:e].strip() for s, e in zip(starts, ends)]
                    self.assertEqual(row, cells, run)

    # --- CSV injection ---

    def test_csv_cells_that_a_spreadsheet_runs_begin_with_an_apostrophe(self):
        self.lab.emu("a").load({"adapters": [INJECTING]})
        guarded, err, _, run = self.cvnt("discover", "--csv", *SEARCH_A)
        self.assertEqual(err, "", run)
        guarded_rows = csv_rows(guarded)
        self.assertEqual(len(guarded_rows), 2, run)
        self.assertTrue(guarded.startswith("\ufeff"), run)
        for tag, value in FORMULAS:
            with self.subTest(tag=tag, value=value):
                self.assertEqual(guarded_rows[1][guarded_rows[0].index(tag)], guarded_cell(value), run)
        # A tag name is a cell of the header row.
        self.assertIn("'" + FORMULA_TAG, guarded_rows[0], run)
        self.assertNotIn(FORMULA_TAG, guarded_rows[0], run)

        raw, err_raw, _, run_raw = self.cvnt("discover", "--csv-raw", *SEARCH_A)
        self.assertEqual(err_raw, "", run_raw)
        self.assertFalse(raw.startswith("\ufeff"), run_raw)
        raw_rows = csv_rows(raw)
        self.assertEqual(len(raw_rows), 2, run_raw)
        for tag, value in FORMULAS:
            with self.subTest(tag=tag, value=value):
                self.assertEqual(raw_rows[1][raw_rows[0].index(tag)], value, run_raw)
        self.assertIn(FORMULA_TAG, raw_rows[0], run_raw)
        # Nothing else differs.
        for guarded_row, raw_row in zip(guarded_rows, raw_rows):
            self.assertEqual(guarded_row, [guarded_cell(cell) for cell in raw_row], run)

    # --- UTF-8 ---

    def test_a_utf8_value_is_shown_as_its_text(self):
        self.lab.emu("a").load({"adapters": [UTF8, fleet.standard()["a"]["adapters"][1]]})
        out, _, _, run = self.cvnt("discover", "--json", *SEARCH_A)
        self.assertIn("B\\u00fcro 3, S\\u00fcd", out, run)
        self.assertIn("Drucker \\u20ac \\ud83d\\udda8", out, run)
        self.assertTrue(out.isascii(), run)
        mine = [r for r in json.loads(out) if r["MACUAA"] == UTF8["mac"]]
        self.assertEqual([(r["LOCATION"], r["NAME"]) for r in mine], [(UTF8_LOCATION, UTF8_NAME)], run)

        out, _, _, run = self.cvnt("discover", "--csv", "--columns", "MACUAA,LOCATION,NAME", *SEARCH_A)
        self.assertIn([UTF8["mac"], UTF8_LOCATION, UTF8_NAME], csv_rows(out), run)

        out, _, _, run = self.cvnt("discover", "--columns", "LOCATION,NAME,MACUAA", *SEARCH_A)
        lines = table_lines(out)
        self.assertEqual(len(lines), 4, run)
        mine = [line for line in lines if UTF8["mac"] in line]
        self.assertEqual(len(mine), 1, run)
        self.assertTrue(mine[0].startswith(UTF8_LOCATION + "  " + UTF8_NAME), run)
        # A filter value typed on the command line is matched as its UTF-8 bytes.
        out, _, _, run = self.cvnt("list", "--json", *SEARCH_A, "LOCATION=" + UTF8_LOCATION)
        self.assertEqual([r["MACUAA"] for r in json.loads(out)], [UTF8["mac"]], run)
        # Aligned by characters: the MAC column starts at the same character in every line.
        starts = {lines[0].index("MAC address"), lines[2].index("0004"), lines[3].index("0004")}
        self.assertEqual(len(starts), 1, run)

    # --- hidden characters ---

    def test_hidden_characters_are_escaped_on_a_console_and_kept_when_redirected(self):
        self.lab.emu("a").load({"adapters": [HIDING]})
        cases = [  # (arguments, on a console, what standard output must hold)
            (["discover"], True, HIDDEN_SHOWN),
            (["discover"], False, HIDDEN),
            (["discover", "--raw"], True, HIDDEN_SHOWN),
            (["discover", "--raw"], False, "<MODEL>" + HIDDEN + "</MODEL>"),
            (["discover", "--csv"], True, HIDDEN_SHOWN),
            (["discover", "--csv"], False, HIDDEN),
            (["discover", "--json"], True, HIDDEN_JSON),
            (["discover", "--json"], False, HIDDEN_JSON),
            (["watch", "--rounds", "1"], True, "model " + HIDDEN_SHOWN),
        ]
        for args, console, holds in cases:
            with self.subTest(args=args, console=console):
                argv = [self.lab.cli, "--dll", windows_path(self.lab.dll)] + args[:1] + SEARCH_A + args[1:]
                if console:
                    status, out, err = self.lab.wine_on_console(argv, timeout=120)
                    out = TERMINAL_SEQUENCE.sub("", out)
                else:
                    status, out, err = self.lab.wine(argv, timeout=120)
                run = f"argv: {argv!r}\nexit: {status}\nstdout:\n{out[:3000]!r}\nstderr:\n{err[-1000:]}"
                self.assertEqual(status, 0, run)
                self.assertIn(holds, out, run)
                if console:
                    self.assertEqual([c for c in HIDDEN_CHARACTERS if c in out], [], run)

    def test_a_bad_targets_line_gives_a_short_escaped_usage_error(self):
        line = "\x1b]0;owned\x07\x1b[2J\u202e" + "x" * (32 << 20)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "targets.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("10.231.1.0/24\n" + line + "\n")
            argv = [self.lab.cli, "--dll", windows_path(self.lab.dll), "discover", "--local", "off",
                    "--targets", windows_path(path)]
            status, out, err = self.lab.wine(argv, timeout=120)
        run = f"exit: {status}\nstdout:\n{out[:1000]}\nstderr ({len(err)} characters):\n{err[:1500]!r}"
        self.assertEqual(status, 2, run)
        first = err.split("\n")[0].rstrip("\r")
        self.assertIn(":2: a target is ", first, run)
        self.assertTrue(first.endswith(r"not '\x1b]0;owned\x07\x1b[2J\u202e" + "x" * 185
                                       + "'... (33554447 characters, the first 200 shown)"), run)
        self.assertIn("usage: cvnt discover ", err, run)
        self.assertLess(len(err), 2000, run)
        self.assertEqual([c for c in "\x1b\x07\u202e" if c in err], [], run)


if __name__ == "__main__":
    import unittest
    unittest.main()
