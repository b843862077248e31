/*
 * Renders records as ASCII JSON text: write() lays out the array, object() puts one record on a
 * line, and quote() escapes tags and values alike.
 */
#include "JsonWriter.h"

std::string JsonWriter::write(const std::vector<RecordFields>& records) {
    if (records.empty()) return "[]\n";
    std::string text = "[\n";
    for (std::size_t index = 0; index < records.size(); ++index) {
        // The comma follows every object but the last, since JSON allows no trailing comma.
        text += "  " + object(records[index]) + (index + 1 < records.size() ? ",\n" : "\n");
    }
    return text + "]\n";
}

std::string JsonWriter::object(const RecordFields& record) {
    std::string text = "{";
    const auto& fields = record.fields();
    for (std::size_t field = 0; field < fields.size(); ++field) {
        if (field != 0) text += ", ";
        text += quote(fields[field].name) + ": " + quote(fields[field].value);
    }
    return text + "}";
}

std::string JsonWriter::quote(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text = "\"";
    for (char c : bytes) {
        // Where char is signed, 0xE9 is negative; without the cast it would shift to a negative
        // index into kHex.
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
