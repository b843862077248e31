// Writes the workbook of records whose values a spreadsheet would misread, or that XML cannot
// hold as they are, to the file named by its argument, for check_xlsx_sample.py. The script
// holds the same rows as text.

#include <cstdio>
#include <string>
#include <vector>

#include "Output.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cvnt_cli_xlsx_sample FILE\n");
        return 2;
    }
    const std::vector<std::string> columns = {"MACUAA", "SERIAL", "LOCATION", "NOTE", "=HYPERLINK"};
    const std::vector<std::vector<std::string>> rows = {
        {"000400112233", "00123", "B\xc3\xbcro 3, S\xc3\xbc" "d", "=1+1", "@SUM(1)"},
        {"0004001a2b3c", "0007", "a&b<c>d \"q\" 'a' ]]>", "x\ty\nz\r\nw\r", "-2+3"},
        {"1E5", "1.50", "2026-12-24", "TRUE", "+1"},
        {"\x01\x1b[31m\x7f", "_x0041_", "\xef\xbf\xbe\xef\xbf\xbf", "caf\xe9", "\xf0\x9f\x96\xa8 Drucker \xe2\x82\xac \xe3\x82\xb8"},
        {"000400aabbcc", "", "", "", ""},
    };
    std::vector<RecordFields> records;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        RecordFields record;
        for (std::size_t column = 0; column < columns.size(); ++column) {
            // The last row: SERIAL empty, the other cells without their tags.
            if (row + 1 == rows.size() && column > 1) continue;
            record.add(columns[column], rows[row][column]);
        }
        records.push_back(record);
    }
    const xlsx::Workbook workbook = xlsx::write(records, columns);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) return 1;
    const bool written = std::fwrite(workbook.bytes.data(), 1, workbook.bytes.size(), file) == workbook.bytes.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
