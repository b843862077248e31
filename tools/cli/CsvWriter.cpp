/*
 * Renders a record table as CSV text, the column names first and then the rows, with field()
 * converting and quoting each cell. Values are treated as single bytes, not as UTF-8, so a value
 * that already is UTF-8 has each of its high bytes encoded separately.
 */
#include "CsvWriter.h"

#include "RecordTable.h"

namespace {

std::string row(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        if (index != 0) line += ',';
        line += CsvWriter::field(cells[index]);
    }
    return line + "\r\n";
}

}  // namespace

std::string CsvWriter::write(const RecordTable& table) {
    std::string text = row(table.columns());
    for (const auto& cells : table.rows()) text += row(cells);
    return text;
}

std::string CsvWriter::field(const std::string& bytes) {
    std::string text;
    bool quoted = false;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Byte 0xE9 becomes C3 A9: its top two bits go into the first byte, the low six into the
        // second.
        if (byte >= 0x80) {
            // U+0080 to U+00FF in UTF-8: two bytes, 110000xx 10xxxxxx.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
            continue;
        }
        // The quotes are added only at the end, because the character that calls for them may come
        // last.
        if (c == '"' || c == ',' || c == '\r' || c == '\n') quoted = true;
        if (c == '"') text += '"';
        text += c;
    }
    return quoted ? "\"" + text + "\"" : text;
}
