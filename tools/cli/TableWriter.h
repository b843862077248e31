#pragma once

#include <string>
#include <vector>

// A text table for people: a heading line, a rule of dashes, then one line per row. Every
// column is as wide as its widest cell and columns are two blanks apart; the last column is
// not padded. Cells are shown through displayText, and widths count the bytes shown (one
// column per byte, as in a single-byte code page).
class TableWriter {
public:
    explicit TableWriter(std::vector<std::string> headings);
    // A row with fewer cells than headings is completed with empty cells; extra cells are dropped.
    void addRow(std::vector<std::string> cells);
    std::string render() const;

    // The cell as shown: control bytes (below 0x20, and 0x7f) and the backslash as \xNN, so that
    // bytes from the network can neither move the cursor nor break a line; other bytes unchanged.
    static std::string displayText(const std::string& value);

private:
    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;
};
