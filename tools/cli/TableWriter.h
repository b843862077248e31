#pragma once

#include <string>
#include <vector>

#include "ConsoleText.h"

// A text table for people: a heading line, a rule of dashes, then one line per row. Every
// column is as wide as its widest cell and columns are two blanks apart; the last column is
// not padded. Cells are shown through output::displayText for where the table goes, and
// widths count the characters shown (code points of the UTF-8 text, one console column each).
class TableWriter {
public:
    explicit TableWriter(std::vector<std::string> headings,
                         consoleText::Destination to = consoleText::Destination::Redirected);
    // A row with fewer cells than headings is completed with empty cells; extra cells are dropped.
    void addRow(std::vector<std::string> cells);
    std::string render() const;

private:
    consoleText::Destination to_;
    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;
};
