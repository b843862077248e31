#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Output.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<RecordFields> parsed(const std::vector<std::string>& texts) {
    std::vector<RecordFields> records;
    for (const std::string& text : texts) records.push_back(RecordFields::parse(text));
    return records;
}

const std::vector<std::string> kFixed = {"MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY",
                                         "SUBNETADDRESS"};

TEST(CliRecordTable, PutsTheAddressColumnsFirstAndTheOtherTagsAfterThem) {
    const RecordTable table(parsed({
        "<NAME>Front desk</NAME><ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400a112c3</MACUAA><MODEL>NCF-200</MODEL>"
        "<IPADDRESS>10.1.2.3</IPADDRESS><SUBNETADDRESS>10.1.2.0</SUBNETADDRESS>"
        "<BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>",
        "<ADAPTERPORT>2</ADAPTERPORT><LOCATION>hall</LOCATION><MACUAA>000400a112c3</MACUAA><NAME>Back</NAME>"
        "<NAME>ignored</NAME>",
    }));
    std::vector<std::string> expectedColumns = kFixed;
    for (const char* extra : {"NAME", "MODEL", "LOCATION"}) expectedColumns.emplace_back(extra);
    EXPECT_EQ(table.columns(), expectedColumns);
    EXPECT_EQ(table.headings(), (std::vector<std::string>{"MAC address", "port", "IP address", "netmask", "gateway",
                                                          "subnet", "NAME", "MODEL", "LOCATION"}));
    const std::vector<std::vector<std::string>> rows = {
        {"000400a112c3", "1", "10.1.2.3", "", "", "10.1.2.0", "Front desk", "NCF-200", ""},
        {"000400a112c3", "2", "", "", "", "", "Back", "", "hall"},
    };
    EXPECT_EQ(table.rows(), rows);
}

TEST(CliRecordTable, SaysSoWhenNothingWasFound) {
    EXPECT_EQ(RecordTable({}).render(), "No adapter found.\n");
    // One record without any of the usual tags still gets a row.
    EXPECT_EQ(linesOf(RecordTable(parsed({"<X>1</X>"})).render()).size(), 3u);
}

// Every line's cell of a column starts where the column's heading starts, however long the
// values are; cells are two blanks apart and no line ends in a blank.
TEST(CliTableWriter, AlignsColumnsToTheWidestCell) {
    const std::string longValue(70, 'x');
    const std::vector<std::vector<std::string>> rows = {
        {"000400a112c3", "1", longValue, "a"},
        {"0004", "", "short", ""},
        {std::string(30, 'm'), "22", "", "last"},
    };
    TableWriter writer({"MAC address", "port", "NAME", "MODEL"});
    for (const auto& row : rows) writer.addRow(row);
    const std::vector<std::string> lines = linesOf(writer.render());
    ASSERT_EQ(lines.size(), rows.size() + 2);

    const std::vector<std::size_t> widths = {30, 4, 70, 5};  // the widest cell of each column
    std::vector<std::size_t> starts;
    std::size_t start = 0;
    for (std::size_t width : widths) {
        starts.push_back(start);
        start += width + 2;
    }
    const std::vector<std::string> headings = {"MAC address", "port", "NAME", "MODEL"};
    for (std::size_t column = 0; column < headings.size(); ++column) {
        SCOPED_TRACE(headings[column]);
        EXPECT_EQ(lines[0].compare(starts[column], headings[column].size(), headings[column]), 0) << lines[0];
        EXPECT_EQ(lines[1].compare(starts[column], widths[column], std::string(widths[column], '-')), 0) << lines[1];
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::string& cell = rows[row][column];
            const std::string& line = lines[row + 2];
            SCOPED_TRACE(line);
            if (cell.empty()) continue;
            EXPECT_EQ(line.compare(starts[column], cell.size(), cell), 0);
            // The cell is followed by blanks up to the next column, or by the end of the line
            // when no cell follows.
            const std::size_t end = starts[column] + cell.size();
            const bool cellsFollow = std::any_of(rows[row].begin() + static_cast<std::ptrdiff_t>(column) + 1, rows[row].end(),
                                                 [](const std::string& s) { return !s.empty(); });
            if (cellsFollow) {
                EXPECT_EQ(line.substr(end, starts[column + 1] - end), std::string(starts[column + 1] - end, ' '));
            } else {
                EXPECT_EQ(line.size(), end);
            }
        }
    }
    for (const std::string& line : lines) {
        EXPECT_NE(line.back(), ' ') << line;
    }
}

TEST(CliTableWriter, ShowsControlBytesEscapedAndCountsThemAsShown) {
    struct DisplayCase {
        std::string value;
        std::string shown;
    };
    const DisplayCase cases[] = {
        {"plain text", "plain text"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},  // no terminal sequences from the network
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"tab\there", "tab\\x09here"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\x5cslash"},  // so that \xNN is never ambiguous
        {"caf\xe9 \xff", "caf\xe9 \xff"},   // 8-bit text goes to the console as it is
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(output::displayText(c.value), c.shown);
    }
    // The width of a column follows the shown text: the row below is padded to "a\x1bb".
    TableWriter writer({"A", "B"});
    writer.addRow({"a\x1b" "b", "1"});
    writer.addRow({"c", "2"});
    const std::vector<std::string> lines = linesOf(writer.render());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "a\\x1bb  1");
    EXPECT_EQ(lines[3], "c       2");
}

TEST(CliTableWriter, CompletesShortRows) {
    TableWriter writer({"A", "B", "C"});
    writer.addRow({"1"});
    writer.addRow({"1", "2", "3", "4"});
    const std::vector<std::string> lines = linesOf(writer.render());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "A  B  C");
    EXPECT_EQ(lines[1], "-  -  -");
    EXPECT_EQ(lines[2], "1");
    EXPECT_EQ(lines[3], "1  2  3");
}

}  // namespace
