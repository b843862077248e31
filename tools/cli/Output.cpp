/*
 * Turns records and watch events into the text or file bytes that the program puts out. For a
 * whole list, render is the way in: it passes raw texts straight through, and otherwise parses
 * each record once into RecordFields and hands the parsed list to the JSON, CSV, workbook or table
 * writer. The JSON and CSV writers and displayText all read a value through valueText::codePoints,
 * so they agree on its characters and differ only in the escaping they add. The watch lines are
 * built from the same json::quote, json::object and displayText. No function here keeps state
 * between calls.
 */
#include "Output.h"

#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "ValueText.h"
#include "XlsxWorkbook.h"

namespace {

const char kHex[] = "0123456789abcdef";

}  // namespace

// --- JSON ---

namespace json {

std::string write(const std::vector<RecordFields>& records) {
    if (records.empty()) return "[]\n";
    std::string text = "[\n";
    for (std::size_t index = 0; index < records.size(); ++index) {
        // JSON allows no comma after the last element, so the last object gets only the line
        // break.
        text += "  " + object(records[index]) + (index + 1 < records.size() ? ",\n" : "\n");
    }
    return text + "]\n";
}

std::string object(const RecordFields& record) {
    std::string text = "{";
    const auto& fields = record.fields();
    for (std::size_t field = 0; field < fields.size(); ++field) {
        if (field != 0) text += ", ";
        text += quote(fields[field].name) + ": " + quote(fields[field].value);
    }
    return text + "}";
}

std::string quote(const std::string& bytes) {
    std::string text = "\"";
    auto escape = [&](char32_t unit) {
        text += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(unit >> shift) & 0xF];
    };
    for (char32_t c : valueText::codePoints(bytes)) {
        switch (c) {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\b': text += "\\b"; break;
            case '\f': text += "\\f"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            default:
                if (c >= 0x10000) {
                    // UTF-16 surrogates: 10 bits each of the code point less 0x10000.
                    escape(0xD800 + ((c - 0x10000) >> 10));
                    escape(0xDC00 + ((c - 0x10000) & 0x3FF));
                } else if (c < 0x20 || c >= 0x7f) {
                    escape(c);
                } else {
                    // Only 0x20 to 0x7e is left at this point, so the cast to char loses nothing.
                    text += static_cast<char>(c);
                }
        }
    }
    return text + "\"";
}

}  // namespace json

// --- comma-separated values ---

namespace csv {

const char* const kByteOrderMark = "\xEF\xBB\xBF";

namespace {

const char* const kFirstColumns[] = {"MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY", "SUBNETADDRESS"};

// A null cell stands for a field the record does not have. It writes nothing, but its comma stays,
// so later cells keep their columns: "a", null, "b" becomes a,,b.
void addRow(std::string& text, const std::vector<const std::string*>& cells, Cells guard) {
    for (std::size_t index = 0; index < cells.size(); ++index) {
        if (index != 0) text += ',';
        if (cells[index] != nullptr) text += field(*cells[index], guard);
    }
    text += "\r\n";
}

// Starts a spreadsheet formula, or can stand before one that a spreadsheet still runs.
bool formulaStart(char32_t c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// Where a reader that splits on ";" or on tabs starts a cell inside a field.
bool cellBreak(char32_t c) { return c == ';' || c == '\t'; }

// Both characters of cellBreak are in this set too, so a field that gets an apostrophe after an
// inner ";" or tab is also enclosed in quotes.
bool needsQuotes(char32_t c) { return c == '"' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> everyColumn(const std::vector<RecordFields>& records) {
    std::vector<std::string> columns(std::begin(kFirstColumns), std::end(kFirstColumns));
    std::set<std::string> seen(columns.begin(), columns.end());
    // Marked as seen without being put in the list, so the loop below finds it already known and
    // never adds it as a column.
    seen.insert("BROADCASTADDRESS");
    for (const RecordFields& record : records) {
        for (const RecordFields::Field& field : record.fields()) {
            // The insertion succeeds only for a name not met before, which keeps the names
            // distinct and in order of first appearance.
            if (seen.insert(field.name).second) columns.push_back(field.name);
        }
    }
    return columns;
}

std::string write(const std::vector<RecordFields>& records, const std::vector<std::string>& columns, Cells guard) {
    std::map<std::string, std::size_t> positions;  // column -> index (the command line refuses a name twice)
    std::vector<const std::string*> cells;
    // The header goes through addRow like any record, so column names are quoted and guarded by
    // the same rules as values. The cells are pointers into `columns`, not copies.
    for (const std::string& column : columns) {
        positions.emplace(column, cells.size());
        cells.push_back(&column);
    }
    std::string text;
    addRow(text, cells, guard);
    for (const RecordFields& record : records) {
        // Every slot goes back to null for each record; otherwise a field missing here would show
        // the value of the record before it.
        cells.assign(columns.size(), nullptr);
        for (const RecordFields::Field& field : record.fields()) {
            // Fields whose name is not among the chosen columns are dropped here.
            const auto found = positions.find(field.name);
            if (found != positions.end()) cells[found->second] = &field.value;
        }
        addRow(text, cells, guard);
    }
    return text;
}

// One pass adds the apostrophes and doubles the quotes. The enclosing quotes come last, because
// only the whole field tells whether they are needed. Guarded, a tab followed by =1 gets two
// apostrophes, one before the tab as the field's start and one before the "=", since the tab
// starts a new cell.
std::string field(const std::string& bytes, Cells guard) {
    std::string text;
    bool quoted = false;
    bool cellStart = true;  // at the start of the field, or right after a ";" or a tab
    for (char32_t c : valueText::codePoints(bytes)) {
        // Tested before cellStart is updated, because the flag describes the place where c stands,
        // not the one after it.
        if (guard == Cells::Guarded && cellStart && formulaStart(c)) text += '\'';
        cellStart = cellBreak(c);
        if (needsQuotes(c)) quoted = true;
        if (c == '"') text += '"';
        valueText::appendUtf8(text, c);
    }
    return quoted ? "\"" + text + "\"" : text;
}

}  // namespace csv

// --- the workbook ---

namespace xlsx {

namespace {

std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

Workbook write(const std::vector<RecordFields>& records, const std::vector<std::string>& columns) {
    std::map<std::string, std::size_t> positions;  // column -> index (the command line refuses a name twice)
    // The size of the map serves as the column's index, which is right only while the names are
    // distinct: a repeated name would not enlarge the map, and every later column would move one
    // place to the left.
    for (const std::string& column : columns) positions.emplace(column, positions.size());
    XlsxWorkbook workbook(columns);
    std::vector<const std::string*> cells;
    for (const RecordFields& record : records) {
        cells.assign(columns.size(), nullptr);
        for (const RecordFields::Field& field : record.fields()) {
            const auto found = positions.find(field.name);
            if (found != positions.end()) cells[found->second] = &field.value;
        }
        workbook.addRow(cells);
    }
    std::string note;
    // The counts are read after the last addRow, so the note covers the whole list. Each limit
    // adds its own line, and all three can appear together.
    if (workbook.leftOutColumns() != 0) {
        note += "cvnt: the workbook leaves out " + count(workbook.leftOutColumns(), "tag", "tags") + " beyond the " +
                std::to_string(XlsxWorkbook::kMaxColumns) +
                " columns a sheet holds; --columns TAG,... chooses the columns, --json shows every tag\n";
    }
    if (workbook.leftOutRows() != 0) {
        note += "cvnt: the workbook leaves out " + count(workbook.leftOutRows(), "record", "records") +
                " beyond the rows a sheet holds; --json shows every record\n";
    }
    if (workbook.cutCells() != 0) {
        note += "cvnt: the workbook cuts " + count(workbook.cutCells(), "value", "values") + " at " +
                std::to_string(XlsxWorkbook::kMaxCellUnits) +
                " characters, as much as a cell holds; --json and --raw keep them whole\n";
    }
    return {workbook.bytes(), note};
}

}  // namespace xlsx

namespace output {

std::string displayText(const std::string& value, consoleText::Destination to) {
    std::string shown;
    // Takes a value up to 0xFF, as the upper digit is looked up without a mask; the branches below
    // pass nothing larger. A tab becomes \x09 and a backslash \x5c.
    auto escape = [&](unsigned byte) {
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    };
    // Decides how 0x80 to 0x9f is shown: a lone byte 0x85 in a value that is not UTF-8 becomes
    // \x85, while U+0085 in UTF-8 text becomes \xc2\x85.
    const bool utf8 = valueText::isUtf8(value);
    for (char32_t c : valueText::codePoints(value)) {
        if (c < 0x20 || c == 0x7f || c == '\\' || (!utf8 && c >= 0x80 && c <= 0x9f)) {
            escape(c);
        } else if (c >= 0x80 && c <= 0x9f) {
            // A C1 control of UTF-8 text: the two bytes of its sequence, C2 80 to C2 9F.
            escape(0xC2);
            // For U+0080 to U+009F the second UTF-8 byte has the same number as the code point, so
            // c can be written as it is.
            escape(c);
        } else {
            valueText::appendUtf8(shown, c);
        }
    }
    return to == consoleText::Destination::Console ? consoleText::visible(shown) : shown;
}

Rendered render(OutputFormat format, const std::vector<std::string>& records, const RenderOptions& options) {
    // Handled before any parsing, so the record texts do not depend on how RecordFields reads
    // them.
    if (format == OutputFormat::Raw) {
        std::string text;
        for (const std::string& record : records) text += record + "\n";
        return {text, std::string()};
    }
    std::vector<RecordFields> parsed;
    parsed.reserve(records.size());
    for (const std::string& record : records) parsed.push_back(RecordFields::parse(record));
    if (format == OutputFormat::Json) return {json::write(parsed), std::string()};
    // The conditional yields a temporary vector, which this reference keeps alive to the end of
    // the function. For a table without chosen columns it stays empty, and the table below makes
    // its own choice.
    const std::vector<std::string>& columns =
        options.columns.empty() && (format == OutputFormat::Csv || format == OutputFormat::Xlsx)
            ? csv::everyColumn(parsed)
            : options.columns;
    if (format == OutputFormat::Csv) {
        // Raw cells get no mark even when byteOrderMark is left at its default of true.
        const bool mark = options.cells == csv::Cells::Guarded && options.byteOrderMark;
        return {(mark ? csv::kByteOrderMark : "") + csv::write(parsed, columns, options.cells), std::string()};
    }
    if (format == OutputFormat::Xlsx) {
        xlsx::Workbook workbook = xlsx::write(parsed, columns);
        return {std::move(workbook.bytes), std::move(workbook.note)};
    }
    // Columns that were asked for are used without regard to options.width and bring no note; only
    // the default choice below takes the width and reports what it left out.
    if (!options.columns.empty()) return {RecordTable(parsed, options.columns, options.to).render(), std::string()};
    const RecordTable table(parsed, options.width, options.to);
    return {table.render(), table.leftOutNote()};
}

// --- the lines of watch ---

namespace {

std::string shown(const RecordFields& record, const char* name) { return displayText(record.value(name)); }

std::string port(const RecordFields& record) {
    return shown(record, "MACUAA") + " port " + shown(record, "ADAPTERPORT");
}

std::string address(const RecordFields& record) {
    const std::string ip = shown(record, "IPADDRESS");
    // The leading space belongs to the phrase, so a port without an address leaves no gap in the
    // line.
    return ip.empty() ? std::string() : " at " + ip;
}

// The flag decides, not the text: a field that is there but empty shows as nothing, and only a
// missing one as "(none)".
std::string side(bool present, const std::string& value) { return present ? displayText(value) : "(none)"; }

// An unquoted null marks a missing field, so it cannot be confused with an empty value or with the
// text "null", which both come in quotes.
std::string jsonSide(bool present, const std::string& value) { return present ? json::quote(value) : "null"; }

const char* eventName(WatchEvent::Kind kind) {
    switch (kind) {
        case WatchEvent::Kind::Appeared: return "appeared";
        case WatchEvent::Kind::Changed: return "changed";
        case WatchEvent::Kind::Gone: return "gone";
    }
    return "";
}

}  // namespace

std::string watchText(const WatchEvent& event) {
    const RecordFields& record = event.record;
    switch (event.kind) {
        case WatchEvent::Kind::Appeared: {
            const std::string model = shown(record, "MODEL");
            return "+ " + port(record) + address(record) + (model.empty() ? "" : ", model " + model) + "\n";
        }
        case WatchEvent::Kind::Changed: {
            std::string line = "~ " + port(record) + ":";
            for (std::size_t index = 0; index < event.changes.size(); ++index) {
                const WatchEvent::FieldChange& change = event.changes[index];
                line += (index == 0 ? " " : ", ") + displayText(change.name) + " " +
                        side(change.hadOld, change.oldValue) + " -> " + side(change.hasNew, change.newValue);
            }
            return line + "\n";
        }
        case WatchEvent::Kind::Gone:
            return "- " + port(record) + address(record) + ": no answer for " + std::to_string(event.silentRounds) +
                   (event.silentRounds == 1 ? " round" : " rounds") + "\n";
    }
    return std::string();
}

std::string watchJsonLine(const WatchEvent& event, unsigned long long round, const std::string& time) {
    // The event name is one of the fixed words of eventName and needs no escaping; the time and
    // the record go through json::quote. As that escapes line breaks inside values, an event stays
    // on one line.
    std::string line = std::string("{\"event\": \"") + eventName(event.kind) + "\", \"round\": " +
                       std::to_string(round) + ", \"time\": " + json::quote(time) +
                       ", \"record\": " + json::object(event.record);
    // The "changes" key is written for this kind alone, so a reader must not expect it in the
    // other events.
    if (event.kind == WatchEvent::Kind::Changed) {
        line += ", \"changes\": [";
        for (std::size_t index = 0; index < event.changes.size(); ++index) {
            const WatchEvent::FieldChange& change = event.changes[index];
            if (index != 0) line += ", ";
            line += "{\"field\": " + json::quote(change.name) + ", \"old\": " +
                    jsonSide(change.hadOld, change.oldValue) + ", \"new\": " + jsonSide(change.hasNew, change.newValue) +
                    "}";
        }
        line += "]";
    }
    return line + "}\n";
}

std::string watchRoundJsonLine(unsigned long long round, std::size_t present, const std::string& time) {
    return "{\"event\": \"round\", \"round\": " + std::to_string(round) + ", \"present\": " +
           std::to_string(present) + ", \"time\": " + json::quote(time) + "}\n";
}

}  // namespace output
