#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What the program prints about the records of the plug-in: the record text read into fields,
// the table for people, JSON, comma-separated values, the raw texts and the lines of watch.

enum class OutputFormat { Table, Json, Raw, Csv };

// The elements of one record text, read one after another: an opening tag "<NAME>", the value
// up to the first "</NAME>" after it, then on after that closing tag. Values are raw bytes
// (tags inside a value are part of it); text between elements is skipped, and the first
// element without its closing tag ends the reading, as the plug-in's own tag listing does.
// A name that occurs again keeps its first value and its first position, which is the value
// the plug-in itself reads (and filters on) for that name.
class RecordFields {
public:
    struct Field {
        std::string name;
        std::string value;
    };

    static RecordFields parse(const std::string& record);

    // Appends a field unless the name is already there.
    void add(const std::string& name, const std::string& value);
    const std::vector<Field>& fields() const { return fields_; }
    // The value of a name, or null.
    const std::string* find(const std::string& name) const;
    // The value of a name, or "" for a record without it.
    std::string value(const std::string& name) const;

private:
    std::vector<Field> fields_;
};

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

// A text table for people: a heading line, a rule of dashes, then one line per row. Every
// column is as wide as its widest cell and columns are two blanks apart; the last column is
// not padded. Cells are shown through output::displayText, and widths count the bytes shown
// (one column per byte, as in a single-byte code page).
class TableWriter {
public:
    explicit TableWriter(std::vector<std::string> headings);
    // A row with fewer cells than headings is completed with empty cells; extra cells are dropped.
    void addRow(std::vector<std::string> cells);
    std::string render() const;

private:
    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;
};

// Records as a table with one row per record (one per adapter port), in the given order.
// The first columns are MACUAA, ADAPTERPORT, IPADDRESS, IPNETMASK, IPGATEWAY and
// SUBNETADDRESS; after them come the other tags the records hold, in the order in which they
// first appear. BROADCASTADDRESS (the address the query was sent to) is left out; --json and
// --raw show it. A record without a tag has an empty cell there.
class RecordTable {
public:
    explicit RecordTable(const std::vector<RecordFields>& records);

    const std::vector<std::string>& columns() const { return columns_; }  // tag names
    std::vector<std::string> headings() const;
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    // The table, or a line saying that nothing was found.
    std::string render() const;

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<std::string>> rows_;
};

// Records as a JSON array with one object per record, tag to value in record order (a tag
// that occurs twice appears once, with its first value; see RecordFields). Record bytes are
// 8-bit text of no known encoding, so each byte is one character: bytes from 0x80 up become
// the code points U+0080 to U+00FF (as Latin-1 reads them), control bytes and DEL are escaped,
// and the result is plain ASCII and valid JSON for every byte sequence. An empty list gives
// "[]"; otherwise each object stands on a line of its own.
namespace json {

std::string write(const std::vector<RecordFields>& records);
// One record's object, on one line, as the array holds it.
std::string object(const RecordFields& record);
// One JSON string literal, quotes included.
std::string quote(const std::string& bytes);

}  // namespace json

// Records as comma-separated values after RFC 4180: a header row of the table's columns (the
// tag names, in the table's order), then one row per record, every line ended by CR LF. A field
// holding a comma, a double quote, CR or LF is enclosed in double quotes, a double quote in it
// doubled. The bytes of a value become characters as in the JSON output (byte b is U+00bb), here
// written in UTF-8, so that a spreadsheet reads the same text that --json gives.
namespace csv {

std::string write(const RecordTable& table);
// One field, quoted where needed.
std::string field(const std::string& bytes);

}  // namespace csv

namespace output {

// A value as shown to people: control bytes (below 0x20, and 0x7f) and the backslash as \xNN,
// so that bytes from the network can neither move the cursor nor break a line; other bytes
// unchanged.
std::string displayText(const std::string& value);

// The records of an Enumerate in the chosen output format: the table (RecordTable), the JSON
// array, comma-separated values, or the record texts as the plug-in wrote them, each followed
// by a line break (--raw; a line break inside a value is written as it is).
std::string render(OutputFormat format, const std::vector<std::string>& records);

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
