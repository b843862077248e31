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

std::size_t codePoints(const std::string& utf8) {
    std::size_t count = 0;
    for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(CliRecordTable, PutsTheUsualColumnsFirstThenTheTagsMostRecordsCarry) {
    const RecordTable table(parsed({
        "<NAME>Front desk</NAME><ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400a112c3</MACUAA><MODEL>NCF-200</MODEL>"
        "<IPADDRESS>10.1.2.3</IPADDRESS><SUBNETADDRESS>10.1.2.0</SUBNETADDRESS>"
        "<BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>",
        "<ADAPTERPORT>2</ADAPTERPORT><LOCATION>hall</LOCATION><MACUAA>000400a112c3</MACUAA><NAME>Back</NAME>"
        "<NAME>ignored</NAME><SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>",
        "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA><LOCATION>desk</LOCATION><FIRMWARE>5</FIRMWARE>"
        "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>",
    }));
    // IPNETMASK, IPGATEWAY and PORTSTATUS are carried by none; NAME and LOCATION by two of three;
    // FIRMWARE by one, and BROADCASTADDRESS is never a column.
    EXPECT_EQ(table.columns(), (std::vector<std::string>{"MACUAA", "ADAPTERPORT", "IPADDRESS", "MODEL", "NAME",
                                                         "SUBNETADDRESS", "LOCATION"}));
    EXPECT_EQ(table.headings(), (std::vector<std::string>{"MAC address", "port", "IP address", "model", "NAME",
                                                          "subnet", "LOCATION"}));
    const std::vector<std::vector<std::string>> rows = {
        {"000400a112c3", "1", "10.1.2.3", "NCF-200", "Front desk", "10.1.2.0", ""},
        {"000400a112c3", "2", "", "", "Back", "10.1.2.0", "hall"},
        {"0004001a2b3c", "1", "", "", "", "10.1.2.0", "desk"},
    };
    EXPECT_EQ(table.rows(), rows);
    EXPECT_EQ(table.leftOut(), 1u);
    EXPECT_NE(table.leftOutNote().find("leaves out 1 tag "), std::string::npos) << table.leftOutNote();

    // Every usual column, in its order, wherever the records have them.
    const RecordTable usual(parsed({"<PORTSTATUS>Ready</PORTSTATUS><IPGATEWAY>g</IPGATEWAY><MODEL>m</MODEL>"
                                    "<IPNETMASK>n</IPNETMASK><IPADDRESS>i</IPADDRESS><ADAPTERPORT>1</ADAPTERPORT>"
                                    "<MACUAA>a</MACUAA>"}));
    EXPECT_EQ(usual.columns(), (std::vector<std::string>{"MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK",
                                                         "IPGATEWAY", "MODEL", "PORTSTATUS"}));
    EXPECT_EQ(usual.headings(), (std::vector<std::string>{"MAC address", "port", "IP address", "netmask", "gateway",
                                                          "model", "port status"}));
    EXPECT_EQ(usual.leftOut(), 0u);
    EXPECT_EQ(usual.leftOutNote(), "");
}

// Tags that most records carry come in first-seen order while the table stays within its
// width; the usual columns are shown whatever their width.
TEST(CliRecordTable, StaysWithinItsWidth) {
    const std::string record = "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><A>" + std::string(30, 'a') +
                               "</A><B>" + std::string(60, 'b') + "</B><C>" + std::string(10, 'c') + "</C><D>d</D>";
    struct WidthCase {
        std::size_t width;
        std::vector<std::string> columns;
    };
    // MAC address (12) and port (4) take 18 with the blanks between them; A takes 32, B 62, C 12, D 3.
    const WidthCase cases[] = {
        {200, {"MACUAA", "ADAPTERPORT", "A", "B", "C", "D"}},
        {127, {"MACUAA", "ADAPTERPORT", "A", "B", "C", "D"}},
        {126, {"MACUAA", "ADAPTERPORT", "A", "B", "C"}},
        {124, {"MACUAA", "ADAPTERPORT", "A", "B", "C"}},
        {123, {"MACUAA", "ADAPTERPORT", "A", "B", "D"}},  // C no longer fits, D still does
        {80, {"MACUAA", "ADAPTERPORT", "A", "C", "D"}},
        {20, {"MACUAA", "ADAPTERPORT"}},
        {5, {"MACUAA", "ADAPTERPORT"}},  // wider than asked: the usual columns stay
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.width);
        const RecordTable table(parsed({record, record}), c.width);
        EXPECT_EQ(table.columns(), c.columns);
        EXPECT_EQ(table.leftOut(), 6 - c.columns.size());
        const std::vector<std::string> lines = linesOf(table.render());
        ASSERT_EQ(lines.size(), 4u);
        if (c.width < 18) continue;
        for (const std::string& line : lines) EXPECT_LE(codePoints(line), c.width) << line;
    }
}

// Each record with a thousand tags of its own: the table keeps the usual columns alone and
// says how many tags it leaves out.
TEST(CliRecordTable, ManyDistinctTagsStayOutOfTheTable) {
    std::vector<std::string> texts;
    for (int record = 0; record < 64; ++record) {
        std::string text = "<MACUAA>0004ee0000" + std::to_string(10 + record) + "</MACUAA><ADAPTERPORT>1</ADAPTERPORT>"
                           "<IPADDRESS>10.231.1." + std::to_string(100 + record) + "</IPADDRESS><PORTNAME>LPT1</PORTNAME>";
        for (int key = 0; key < 1000; ++key) {
            const std::string tag = "K" + std::to_string(record) + "_" + std::to_string(key);
            text += "<" + tag + ">v</" + tag + ">";
        }
        texts.push_back(text + "<BROADCASTADDRESS>10.231.1.255</BROADCASTADDRESS>");
    }
    const RecordTable table(parsed(texts));
    EXPECT_EQ(table.columns(), (std::vector<std::string>{"MACUAA", "ADAPTERPORT", "IPADDRESS", "PORTNAME"}));
    EXPECT_EQ(table.leftOut(), 64000u);
    EXPECT_NE(table.leftOutNote().find("leaves out 64000 tags"), std::string::npos) << table.leftOutNote();
    const std::vector<std::string> lines = linesOf(table.render());
    ASSERT_EQ(lines.size(), 66u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), RecordTable::kDefaultWidth) << line;
}

TEST(CliRecordTable, ColumnsAskedForInTheirOrder) {
    const std::vector<RecordFields> records = parsed({
        "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><RARE>r</RARE>"
        "<BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>",
        "<MACUAA>0004001a2b3c</MACUAA><ADAPTERPORT>2</ADAPTERPORT>",
    });
    struct ColumnsCase {
        std::vector<std::string> columns;
        std::vector<std::string> headings;
        std::vector<std::vector<std::string>> rows;
    };
    const ColumnsCase cases[] = {
        {{"ADAPTERPORT", "MACUAA"}, {"port", "MAC address"}, {{"1", "000400a112c3"}, {"2", "0004001a2b3c"}}},
        // A tag no record carries: an empty column; one few carry and BROADCASTADDRESS: shown when asked for.
        {{"NOSUCHTAG", "RARE", "BROADCASTADDRESS"}, {"NOSUCHTAG", "RARE", "BROADCASTADDRESS"},
         {{"", "r", "10.1.2.255"}, {"", "", ""}}},
        {{"macuaa"}, {"macuaa"}, {{""}, {""}}},  // names are case-sensitive
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.columns.front());
        const RecordTable table(records, c.columns);
        EXPECT_EQ(table.columns(), c.columns);
        EXPECT_EQ(table.headings(), c.headings);
        EXPECT_EQ(table.rows(), c.rows);
        EXPECT_EQ(table.leftOutNote(), "");
    }
}

TEST(CliRecordTable, SaysSoWhenNothingWasFound) {
    EXPECT_EQ(RecordTable({}).render(), "No adapter found.\n");
    EXPECT_EQ(RecordTable({}).leftOutNote(), "");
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
        // UTF-8 text is shown as such, its C1 controls escaped.
        {"B\xc3\xbcro 3, S\xc3\xbc" "d", "B\xc3\xbcro 3, S\xc3\xbc" "d"},
        {"\xe2\x82\xac\xf0\x9f\x96\xa8", "\xe2\x82\xac\xf0\x9f\x96\xa8"},
        {"a\xc2\x9b" "31mb\xc2\x85", "a\\xc2\\x9b31mb\\xc2\\x85"},
        {"\xc2\xa0\xc3\xbf", "\xc2\xa0\xc3\xbf"},
        // Other 8-bit text: byte b is U+00bb, in UTF-8, the bytes of C1 controls escaped.
        {"caf\xe9 \xff", "caf\xc3\xa9 \xc3\xbf"},
        {"a\x9b" "31mb\x85\xa0", "a\\x9b31mb\\x85\xc2\xa0"},
        {"B\xc3\xbcro \xfc", "B\xc3\x83\xc2\xbcro \xc3\xbc"},  // one stray byte: 8-bit text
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

// A character of UTF-8 text takes one column however many bytes it has; 8-bit text shown as
// UTF-8 likewise.
TEST(CliTableWriter, AlignsTextByCodePoints) {
    TableWriter writer({"NAME", "PORT"});
    writer.addRow({"B\xc3\xbcro 3, S\xc3\xbc" "d", "1"});
    writer.addRow({"Buero 3, Sued", "2"});
    writer.addRow({"\xe2\x82\xac\xf0\x9f\x96\xa8", "3"});
    writer.addRow({"caf\xe9", "4"});
    const std::vector<std::string> lines = linesOf(writer.render());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "NAME           PORT");
    EXPECT_EQ(lines[1], "-------------  ----");
    EXPECT_EQ(lines[2], "B\xc3\xbcro 3, S\xc3\xbc" "d    1");
    EXPECT_EQ(lines[3], "Buero 3, Sued  2");
    EXPECT_EQ(lines[4], "\xe2\x82\xac\xf0\x9f\x96\xa8" + std::string(13, ' ') + "3");
    EXPECT_EQ(lines[5], "caf\xc3\xa9" + std::string(11, ' ') + "4");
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
