#include "Output.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

const char kHex[] = "0123456789abcdef";

}  // namespace

// --- RecordFields ---

RecordFields RecordFields::parse(const std::string& record) {
    RecordFields result;
    std::size_t position = 0;
    for (;;) {
        const std::size_t open = record.find('<', position);
        if (open == std::string::npos) break;
        const std::size_t openEnd = record.find('>', open + 1);
        if (openEnd == std::string::npos) break;
        const std::string name = record.substr(open + 1, openEnd - open - 1);
        const std::string closing = "</" + name + ">";
        const std::size_t close = record.find(closing, openEnd + 1);
        if (close == std::string::npos) break;
        result.add(name, record.substr(openEnd + 1, close - openEnd - 1));
        position = close + closing.size();
    }
    return result;
}

void RecordFields::add(const std::string& name, const std::string& value) {
    if (find(name) == nullptr) fields_.push_back({name, value});
}

const std::string* RecordFields::find(const std::string& name) const {
    for (const Field& field : fields_) {
        if (field.name == name) return &field.value;
    }
    return nullptr;
}

std::string RecordFields::value(const std::string& name) const {
    const std::string* found = find(name);
    return found ? *found : std::string();
}

// --- the table ---

TableWriter::TableWriter(std::vector<std::string> headings) {
    for (const std::string& heading : headings) headings_.push_back(output::displayText(heading));
}

void TableWriter::addRow(std::vector<std::string> cells) {
    cells.resize(headings_.size());
    for (std::string& cell : cells) cell = output::displayText(cell);
    rows_.push_back(std::move(cells));
}

std::string TableWriter::render() const {
    std::vector<std::size_t> widths;
    for (const std::string& heading : headings_) widths.push_back(heading.size());
    for (const auto& row : rows_) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    std::string text;
    auto addLine = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (column != 0) line += "  ";
            line += cells[column];
            if (column + 1 < cells.size()) line.append(widths[column] - cells[column].size(), ' ');
        }
        // An empty last cell would leave the padding of the one before it.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    };
    addLine(headings_);
    std::vector<std::string> rule;
    for (std::size_t width : widths) rule.emplace_back(width, '-');
    addLine(rule);
    for (const auto& row : rows_) addLine(row);
    return text;
}

namespace {

struct FixedColumn {
    const char* tag;
    const char* heading;
};

const FixedColumn kFixedColumns[] = {
    {"MACUAA", "MAC address"}, {"ADAPTERPORT", "port"},  {"IPADDRESS", "IP address"},
    {"IPNETMASK", "netmask"},  {"IPGATEWAY", "gateway"}, {"SUBNETADDRESS", "subnet"},
};

const char* const kLeftOut = "BROADCASTADDRESS";

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

RecordTable::RecordTable(const std::vector<RecordFields>& records) {
    for (const FixedColumn& fixed : kFixedColumns) columns_.emplace_back(fixed.tag);
    for (const RecordFields& record : records) {
        for (const RecordFields::Field& field : record.fields()) {
            if (field.name != kLeftOut && !contains(columns_, field.name)) columns_.push_back(field.name);
        }
    }
    for (const RecordFields& record : records) {
        std::vector<std::string> row;
        for (const std::string& column : columns_) row.push_back(record.value(column));
        rows_.push_back(std::move(row));
    }
}

std::vector<std::string> RecordTable::headings() const {
    std::vector<std::string> headings;
    for (const std::string& column : columns_) {
        const auto fixed = std::find_if(std::begin(kFixedColumns), std::end(kFixedColumns),
                                        [&](const FixedColumn& f) { return column == f.tag; });
        headings.push_back(fixed != std::end(kFixedColumns) ? fixed->heading : column);
    }
    return headings;
}

std::string RecordTable::render() const {
    if (rows_.empty()) return "No adapter found.\n";
    TableWriter writer(headings());
    for (const auto& row : rows_) writer.addRow(row);
    return writer.render();
}

// --- JSON ---

namespace json {

std::string write(const std::vector<RecordFields>& records) {
    if (records.empty()) return "[]\n";
    std::string text = "[\n";
    for (std::size_t index = 0; index < records.size(); ++index) {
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
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\b': text += "\\b"; break;
            case '\f': text += "\\f"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            default:
                if (byte < 0x20 || byte >= 0x7f) {
                    text += "\\u00";
                    text += kHex[byte >> 4];
                    text += kHex[byte & 0xF];
                } else {
                    text += c;
                }
        }
    }
    return text + "\"";
}

}  // namespace json

// --- comma-separated values ---

namespace csv {

namespace {

std::string row(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        if (index != 0) line += ',';
        line += field(cells[index]);
    }
    return line + "\r\n";
}

}  // namespace

std::string write(const RecordTable& table) {
    std::string text = row(table.columns());
    for (const auto& cells : table.rows()) text += row(cells);
    return text;
}

std::string field(const std::string& bytes) {
    std::string text;
    bool quoted = false;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // U+0080 to U+00FF in UTF-8: two bytes, 110000xx 10xxxxxx.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
            continue;
        }
        if (c == '"' || c == ',' || c == '\r' || c == '\n') quoted = true;
        if (c == '"') text += '"';
        text += c;
    }
    return quoted ? "\"" + text + "\"" : text;
}

}  // namespace csv

namespace output {

std::string displayText(const std::string& value) {
    std::string shown;
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || byte == '\\') {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string render(OutputFormat format, const std::vector<std::string>& records) {
    if (format == OutputFormat::Raw) {
        std::string text;
        for (const std::string& record : records) text += record + "\n";
        return text;
    }
    std::vector<RecordFields> parsed;
    for (const std::string& record : records) parsed.push_back(RecordFields::parse(record));
    if (format == OutputFormat::Json) return json::write(parsed);
    if (format == OutputFormat::Csv) return csv::write(RecordTable(parsed));
    return RecordTable(parsed).render();
}

// --- the lines of watch ---

namespace {

std::string shown(const RecordFields& record, const char* name) { return displayText(record.value(name)); }

std::string port(const RecordFields& record) {
    return shown(record, "MACUAA") + " port " + shown(record, "ADAPTERPORT");
}

std::string address(const RecordFields& record) {
    const std::string ip = shown(record, "IPADDRESS");
    return ip.empty() ? std::string() : " at " + ip;
}

std::string side(bool present, const std::string& value) { return present ? displayText(value) : "(none)"; }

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
    std::string line = std::string("{\"event\": \"") + eventName(event.kind) + "\", \"round\": " +
                       std::to_string(round) + ", \"time\": " + json::quote(time) +
                       ", \"record\": " + json::object(event.record);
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
