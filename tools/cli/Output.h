#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "RecordFields.h"
#include "RecordTable.h"
#include "TableWriter.h"

// What the program prints about the records of the plug-in: the record text read into fields,
// the table for people, JSON, comma-separated values, the raw texts and the lines of watch.

enum class OutputFormat { Table, Json, Raw, Csv };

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
// then one row per record, every line ended by CR LF. A field holding a comma, a double quote,
// CR or LF is enclosed in double quotes, a double quote in it doubled. Fields are the text of
// valueText in UTF-8 (a value in UTF-8 as it is, any other byte b as U+00bb), so that a
// spreadsheet reads the same text that --json gives.
//
// A spreadsheet runs a cell that begins with "=", "+", "-" or "@" as a formula, and some take
// a tab or a carriage return before one (CSV injection): a guarded cell that begins with one
// of these six characters is written with a leading apostrophe, as OWASP advises, which
// spreadsheets read as "text" and do not show. Raw cells are written without it, for programs
// that read the file.
namespace csv {

enum class Cells { Guarded, Raw };

// Every column that --csv writes without --columns: MACUAA, ADAPTERPORT, IPADDRESS, IPNETMASK,
// IPGATEWAY and SUBNETADDRESS, then every other tag in the order in which it first appears,
// BROADCASTADDRESS left out.
std::vector<std::string> everyColumn(const std::vector<RecordFields>& records);
// The file, in time linear in its size: each record's cells are found through one pass over
// its fields.
std::string write(const std::vector<RecordFields>& records, const std::vector<std::string>& columns,
                  Cells cells = Cells::Guarded);
// One field, quoted where needed.
std::string field(const std::string& bytes, Cells cells = Cells::Guarded);

}  // namespace csv

namespace output {

// A value as shown to people: the text of valueText in UTF-8, with the control characters
// that could move the cursor, break a line or start a terminal sequence written as \xNN, one
// for each of their bytes: C0 controls, DEL, the C1 controls (U+0080 to U+009F, the bytes C2 80
// to C2 9F of a UTF-8 value and the bytes 0x80 to 0x9f of any other), and the backslash, so
// that \xNN is never ambiguous.
std::string displayText(const std::string& value);

// How the records are shown beyond their format: the columns asked for (--columns; empty: the
// default choice of the table and every column of --csv), the width the table may take, and
// whether CSV cells are guarded.
struct RenderOptions {
    std::vector<std::string> columns;
    std::size_t width = RecordTable::kDefaultWidth;
    csv::Cells cells = csv::Cells::Guarded;
};

// The output for standard output, and a note for standard error (the tags that the table
// leaves out), or an empty one.
struct Rendered {
    std::string text;
    std::string note;
};

// The records of an Enumerate in the chosen output format: the table (RecordTable), the JSON
// array, comma-separated values, or the record texts as the plug-in wrote them, each followed
// by a line break (--raw; a line break inside a value is written as it is).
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
