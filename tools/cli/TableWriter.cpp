#include "TableWriter.h"

#include <algorithm>
#include <cstddef>

#include "Output.h"
#include "ValueText.h"

TableWriter::TableWriter(std::vector<std::string> headings, consoleText::Destination to) : to_(to) {
    for (const std::string& heading : headings) headings_.push_back(output::displayText(heading, to_));
}

void TableWriter::addRow(std::vector<std::string> cells) {
    cells.resize(headings_.size());
    for (std::string& cell : cells) cell = output::displayText(cell, to_);
    rows_.push_back(std::move(cells));
}

std::string TableWriter::render() const {
    std::vector<std::size_t> widths;
    for (const std::string& heading : headings_) widths.push_back(valueText::length(heading));
    for (const auto& row : rows_) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], valueText::length(row[column]));
        }
    }
    std::string text;
    auto addLine = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (column != 0) line += "  ";
            line += cells[column];
            // The subtraction cannot wrap below zero, since the width is the maximum over this
            // column.
            if (column + 1 < cells.size()) line.append(widths[column] - valueText::length(cells[column]), ' ');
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
