#include "TableWriter.h"

#include <algorithm>

TableWriter::TableWriter(std::vector<std::string> headings) {
    for (const std::string& heading : headings) headings_.push_back(displayText(heading));
}

void TableWriter::addRow(std::vector<std::string> cells) {
    cells.resize(headings_.size());
    for (std::string& cell : cells) cell = displayText(cell);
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

std::string TableWriter::displayText(const std::string& value) {
    static const char kHex[] = "0123456789abcdef";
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
