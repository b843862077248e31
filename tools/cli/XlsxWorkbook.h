#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A workbook of one sheet in the Office Open XML format (ECMA-376, the .xlsx of spreadsheets),
// made of text cells only: a header row, then one row per addRow. Every cell is a shared string
// with the number format "@" (text), so a spreadsheet that opens the file runs no formula,
// drops no leading zero (000400112233, 00123) and reads no date or number into a value, and
// shows Unicode as it is; cells typed later into its columns are text too. The header row is
// bold and stays in view when the sheet scrolls; each column is as wide as its longest line of
// text (wide East Asian characters counted twice), at most kMaxColumnWidth characters.
//
// Values are bytes read as valueText reads them (UTF-8 text as it is, any other byte b as
// U+00bb). XML 1.0 cannot hold every character: tab and line feed stand as they are, a
// carriage return as the reference &#13; (an XML reader would turn a literal one into a line
// feed), and the characters that XML forbids even as references (the other C0 controls,
// U+FFFE, U+FFFF) as ECMA-376's escape _xHHHH_ (Part 1, 22.9.2.19), which spreadsheets turn
// back into the character; text that reads like such an escape has its "_" written as
// _x005F_, so that it stays as it was.
//
// A sheet holds at most kMaxColumns columns and kMaxRows rows, and a cell kMaxCellUnits UTF-16
// units of text: columns and rows beyond are left out and a longer value is cut (never
// inside a surrogate pair), and the counts say how many, so that the caller can say so. The
// file is the package zipped with stored entries (ZipArchive); building it takes time and
// memory linear in the text, with an ordered index of the strings (they come from the network).
class XlsxWorkbook {
public:
    static constexpr std::size_t kMaxColumns = 16384;
    static constexpr std::size_t kMaxRows = 1048576;  // the header's row included
    static constexpr std::size_t kMaxCellUnits = 32767;
    static constexpr std::size_t kMaxColumnWidth = 100;

    // The header row: the names of the columns, in order.
    explicit XlsxWorkbook(const std::vector<std::string>& header);

    // A row below the others: cell n is in column n, a null cell stays empty (an empty value
    // is an empty text cell). Cells beyond the header's columns are left out.
    void addRow(const std::vector<const std::string*>& cells);

    // The .xlsx file.
    std::string bytes() const;

    std::size_t leftOutColumns() const { return leftOutColumns_; }
    std::size_t leftOutRows() const { return leftOutRows_; }
    std::size_t cutCells() const { return cutCells_; }

    // The column's name in a cell reference: 0 is A, 25 Z, 26 AA, 16383 XFD.
    static std::string columnName(std::size_t index);
    // The XML text of a value as a cell holds it, after the rules above; `cut` tells whether it
    // was cut at kMaxCellUnits.
    static std::string cellText(const std::string& value, bool& cut);

private:
    void addCell(std::size_t column, const std::string& value, const char* style);

    std::size_t columns_;
    std::size_t rows_ = 0;
    std::string sheetRows_;      // the <row> elements so far
    std::string sharedStrings_;  // the <si> elements so far
    std::size_t references_ = 0;  // cells that refer to a shared string
    struct SharedString {
        std::uint32_t index;
        std::size_t width;  // of its longest line, in characters
        bool cut;
    };
    std::map<std::string, SharedString> strings_;  // by the value's bytes
    std::vector<std::size_t> widths_;  // in characters, per column
    std::size_t leftOutColumns_ = 0;
    std::size_t leftOutRows_ = 0;
    std::size_t cutCells_ = 0;
};
