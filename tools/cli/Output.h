#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ConsoleText.h"
#include "RecordFields.h"
#include "RecordTable.h"
#include "TableWriter.h"

// What the program prints about the records of the plug-in: the record text read into fields,
// the table for people, JSON, comma-separated values, the workbook, the raw texts and the
// lines of watch.

enum class OutputFormat { Table, Json, Raw, Csv, Xlsx };

// One change that watch reports about an adapter port between two rounds.
struct WatchEvent {
    enum class Kind { Appeared, Changed, Gone };

    // A field whose value differs from the previous round; a side without the field has
    // `had...` false.
    struct FieldChange {
        std::string name;
        bool hadOld;
        std::string oldValue;
        bool hasNew;
        std::string newValue;
    };

    Kind kind;
    RecordFields record;  // appeared, changed: the record of this round; gone: the last one seen
    std::vector<FieldChange> changes;  // changed only, in the order of the new record, then removed fields
    unsigned silentRounds = 0;         // gone only: the rounds without an answer
};

// Records as a JSON array with one object per record, tag to value in record order (a tag
// that occurs twice appears once, with its first value; see RecordFields). Names and values are
// the text of valueText: a value in UTF-8 is written as its code points, any other value
// byte by byte as U+0000 to U+00FF. The result is plain ASCII and valid JSON for every byte
// sequence: quote, backslash, control characters and DEL are escaped, and every code point
// from U+0080 up is a \u escape (a pair of surrogates above U+FFFF, RFC 8259, section 7). An
// empty list gives "[]"; otherwise each object stands on a line of its own.
namespace json {

std::string write(const std::vector<RecordFields>& records);
// One record's object, on one line, as the array holds it.
std::string object(const RecordFields& record);
// One JSON string literal, quotes included.
std::string quote(const std::string& bytes);

}  // namespace json

// Records as comma-separated values after RFC 4180: a header row of the columns (tag names),
// then one row per record, every line ended by CR LF. A field holding a comma, a semicolon, a
// tab, a double quote, CR or LF is enclosed in double quotes, a double quote in it doubled:
// the semicolon and the tab too, since spreadsheets in locales with a decimal comma read such a
// file with ";" as the separator, and some with a tab. Fields are the text of valueText in
// UTF-8 (a value in UTF-8 as it is, any other byte b as U+00bb), so that a spreadsheet reads
// the same text that --json gives.
//
// A spreadsheet runs a cell that begins with "=", "+", "-" or "@" as a formula, and some take
// a tab or a carriage return before one (CSV injection): a guarded cell that begins with one
// of these six characters is written with a leading apostrophe, as OWASP advises, which
// spreadsheets read as "text" and do not show. A reader that splits the lines on ";" or on
// tabs without regard to the quotes starts a cell after each of them, inside a field, where
// the quotes no longer stand at its start: so in a guarded field each of the six right after a
// ";" or a tab gets an apostrophe too ("Room 7;=1+1;" is written "Room 7;'=1+1;", quoted),
// which such a reader shows as text and one that reads the quotes keeps in the value. Raw
// cells are written without any apostrophe, for programs that read the file.
namespace csv {

enum class Cells { Guarded, Raw };

// The UTF-8 byte order mark, U+FEFF: a spreadsheet opens a file that begins with it as UTF-8,
// where without it Excel takes the ANSI code page (and Python reads it with "utf-8-sig").
// The files of --csv begin with it; those of --csv-raw, for programs, do not.
extern const char* const kByteOrderMark;

// Every column that --csv writes without --columns: MACUAA, ADAPTERPORT, IPADDRESS, IPNETMASK,
// IPGATEWAY and SUBNETADDRESS, then every other tag in the order in which it first appears,
// BROADCASTADDRESS left out.
std::vector<std::string> everyColumn(const std::vector<RecordFields>& records);
// The rows, in time linear in their size: each record's cells are found through one pass over
// its fields. No byte order mark: render adds it.
std::string write(const std::vector<RecordFields>& records, const std::vector<std::string>& columns,
                  Cells cells = Cells::Guarded);
// One field, quoted where needed.
std::string field(const std::string& bytes, Cells cells = Cells::Guarded);

}  // namespace csv

// Records as a spreadsheet workbook (XlsxWorkbook): the header row of the columns, then one
// row per record, every cell a text cell holding the value as it is (no apostrophe: a text
// cell runs no formula).
namespace xlsx {

struct Workbook {
    std::string bytes;  // the .xlsx file
    // What the sheet could not hold (columns beyond 16,384, values beyond 32,767 characters),
    // one line each for standard error; empty when it holds everything.
    std::string note;
};

Workbook write(const std::vector<RecordFields>& records, const std::vector<std::string>& columns);

}  // namespace xlsx

namespace output {

// A value as shown to people: the text of valueText in UTF-8, with the control characters
// that could move the cursor, break a line or start a terminal sequence written as \xNN, one
// for each of their bytes: C0 controls, DEL, the C1 controls (U+0080 to U+009F, the bytes C2 80
// to C2 9F of a UTF-8 value and the bytes 0x80 to 0x9f of any other), and the backslash, so
// that \xNN is never ambiguous. For a console the hidden characters too (consoleText::hidden).
std::string displayText(const std::string& value,
                        consoleText::Destination to = consoleText::Destination::Redirected);

// How the records are shown beyond their format: the columns asked for (--columns; empty: the
// default choice of the table and every column of --csv and the workbook), the width the
// table may take, whether CSV cells are guarded, whether guarded CSV begins with the byte
// order mark (not on a console, which shows text and opens no file), and where the table goes
// (a console's table shows the hidden characters escaped, and measures its columns so).
struct RenderOptions {
    std::vector<std::string> columns;
    std::size_t width = RecordTable::kDefaultWidth;
    csv::Cells cells = csv::Cells::Guarded;
    bool byteOrderMark = true;
    consoleText::Destination to = consoleText::Destination::Redirected;
};

// The output for standard output (for Xlsx the bytes of the file), and a note for standard
// error (the tags that the table leaves out, what the workbook could not hold), or an empty one.
struct Rendered {
    std::string text;
    std::string note;
};

// The records of an Enumerate in the chosen output format: the table (RecordTable), the JSON
// array, comma-separated values (guarded ones after the byte order mark), the workbook, or the
// record texts as the plug-in wrote them, each followed by a line break (--raw; a line break
// inside a value is written as it is).
Rendered render(OutputFormat format, const std::vector<std::string>& records, const RenderOptions& options = {});

// The lines watch prints for its events, each ended by a line break.
//
// For people: "+ MAC port P at IP, model M" for a port that appeared, "~ MAC port P: NAME old
// -> new, ..." for one that changed ("(none)" for a side without the field), "- MAC port P at
// IP: no answer for N rounds" for one that is gone; values shown through displayText (watch
// puts the local time of day before each). As JSON Lines: one object per event,
// {"event": "appeared" | "changed" | "gone", "round": N, "time": TIME, "record": {...}} with
// the record as discover --json writes it, and for a change "changes": [{"field": NAME,
// "old": VALUE or null, "new": VALUE or null}, ...]; TIME is the RFC 3339 UTC text of
// wallTime::utcText. After the events of a round, {"event": "round", "round": N,
// "present": M, "time": TIME}: the round is complete and M ports are present.
std::string watchText(const WatchEvent& event);
std::string watchJsonLine(const WatchEvent& event, unsigned long long round, const std::string& time);
std::string watchRoundJsonLine(unsigned long long round, std::size_t present, const std::string& time);

}  // namespace output
