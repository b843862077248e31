/*
 * Formats one watch event either as a line for people or as a JSON object on a line of its own. In
 * both forms the event kind decides which parts follow, and each result ends with a newline, so
 * the caller can write events one after another.
 */
#include "WatchOutput.h"

#include "JsonWriter.h"
#include "TableWriter.h"

namespace {

// A missing field and an empty one both give an empty string, which lets callers drop the optional
// parts with one test.
std::string shown(const RecordFields& record, const char* name) {
    const std::string* value = record.find(name);
    return value ? TableWriter::displayText(*value) : std::string();
}

std::string port(const RecordFields& record) {
    return shown(record, "MACUAA") + " port " + shown(record, "ADAPTERPORT");
}

std::string address(const RecordFields& record) {
    const std::string ip = shown(record, "IPADDRESS");
    return ip.empty() ? std::string() : " at " + ip;
}

// Unlike shown, this keeps a missing field apart from an empty value: only the missing one reads
// "(none)".
std::string side(bool present, const std::string& value) {
    return present ? TableWriter::displayText(value) : "(none)";
}

// The bare null marks a missing field; a field whose value is the text null comes out in quotes.
std::string jsonSide(bool present, const std::string& value) { return present ? JsonWriter::quote(value) : "null"; }

// These words are part of the JSON output, so scripts that read it depend on them.
const char* eventName(WatchEvent::Kind kind) {
    switch (kind) {
        case WatchEvent::Kind::Appeared: return "appeared";
        case WatchEvent::Kind::Changed: return "changed";
        case WatchEvent::Kind::Gone: return "gone";
    }
    return "";
}

}  // namespace

std::string WatchOutput::text(const WatchEvent& event) {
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
                line += (index == 0 ? " " : ", ") + TableWriter::displayText(change.name) + " " +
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

// The record is written for every kind, while the changes array is present only for a changed
// port. For a port found in round 1 the line begins {"event": "appeared", "round": 1, "record":
// and closes after the record.
std::string WatchOutput::jsonLine(const WatchEvent& event, unsigned long long round) {
    std::string line = std::string("{\"event\": \"") + eventName(event.kind) + "\", \"round\": " +
                       std::to_string(round) + ", \"record\": " + JsonWriter::object(event.record);
    if (event.kind == WatchEvent::Kind::Changed) {
        line += ", \"changes\": [";
        for (std::size_t index = 0; index < event.changes.size(); ++index) {
            const WatchEvent::FieldChange& change = event.changes[index];
            if (index != 0) line += ", ";
            line += "{\"field\": " + JsonWriter::quote(change.name) + ", \"old\": " +
                    jsonSide(change.hadOld, change.oldValue) + ", \"new\": " + jsonSide(change.hasNew, change.newValue) +
                    "}";
        }
        line += "]";
    }
    return line + "}\n";
}
