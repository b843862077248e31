#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Output.h"

namespace {

TEST(CliCsvWriter, QuotesOnlyWhereRfc4180NeedsIt) {
    struct FieldCase {
        std::string bytes;
        std::string written;
    };
    const FieldCase cases[] = {
        {"", ""},
        {"10.1.2.3", "10.1.2.3"},
        {"Room 12", "Room 12"},
        {" padded ", " padded "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"end\r\n", "\"end\r\n\""},
        // A semicolon and a tab separate cells for some readers.
        {"a;b", "\"a;b\""},
        {"tab\there", "\"tab\there\""},
        {"ctl\x01\x1b", "ctl\x01\x1b"},  // other control bytes need no quotes
        // UTF-8 text is written as it is.
        {"B\xc3\xbcro 3, S\xc3\xbc" "d", "\"B\xc3\xbcro 3, S\xc3\xbc" "d\""},
        {"\xe2\x82\xac \xf0\x9f\x96\xa8", "\xe2\x82\xac \xf0\x9f\x96\xa8"},
        // Bytes of other values are the characters U+0080 to U+00FF, in UTF-8.
        {"\x80", "\xc2\x80"},
        {"caf\xe9", "caf\xc3\xa9"},
        {"\xff,", "\"\xc3\xbf,\""},
        {"B\xc3\xbcro \xfc", "B\xc3\x83\xc2\xbcro \xc3\xbc"},  // one stray byte: the whole value is 8-bit text
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},         // an encoded surrogate is no UTF-8
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                     // nor is an overlong form
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(csv::field(c.bytes), c.written);
        EXPECT_EQ(csv::field(c.bytes, csv::Cells::Raw), c.written);
    }
}

// A cell that a spreadsheet would run as a formula starts with an apostrophe; raw cells are the
// text alone.
TEST(CliCsvWriter, GuardsCellsThatASpreadsheetRuns) {
    struct GuardCase {
        std::string bytes;
        std::string guarded;
        std::string raw;
    };
    const GuardCase cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0", "=cmd|' /C calc'!A0"},
        {"+1+2", "'+1+2", "+1+2"},
        {"-2+3", "'-2+3", "-2+3"},
        {"@SUM(1+1)", "'@SUM(1+1)", "@SUM(1+1)"},
        {"\t=1", "\"'\t'=1\"", "\"\t=1\""},  // a tab leads, and a cell starts after it
        {"\r=1", "\"'\r=1\"", "\"\r=1\""},  // quoted for the CR, the apostrophe inside the quotes
        {"=A1,B1", "\"'=A1,B1\"", "\"=A1,B1\""},
        {"=\xe9", "'=\xc3\xa9", "=\xc3\xa9"},
        {"=", "'=", "="},
        // Elsewhere only a character right after a ";" or a tab counts (see below).
        {"a=1", "a=1", "a=1"},
        {" =1", " =1", " =1"},
        {"\n=1", "\"\n=1\"", "\"\n=1\""},
        {"'=1", "'=1", "'=1"},
        {"10.1.2.3", "10.1.2.3", "10.1.2.3"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(csv::field(c.bytes), c.guarded);
        EXPECT_EQ(csv::field(c.bytes, csv::Cells::Guarded), c.guarded);
        EXPECT_EQ(csv::field(c.bytes, csv::Cells::Raw), c.raw);
    }
}

// A reader that splits a line on ";" or on tabs, without regard to quotes, starts a cell after
// each of them: the character there is guarded as a cell's first one is.
TEST(CliCsvWriter, GuardsCellsThatStartAfterASemicolonOrATab) {
    struct SeparatorCase {
        std::string bytes;
        std::string guarded;
        std::string raw;
    };
    const SeparatorCase cases[] = {
        {"Room 7;=1+1;", "\"Room 7;'=1+1;\"", "\"Room 7;=1+1;\""},
        {"a;=CHAR(72)&CHAR(73);", "\"a;'=CHAR(72)&CHAR(73);\"", "\"a;=CHAR(72)&CHAR(73);\""},
        {"x\t=2+2\ty", "\"x\t'=2+2\ty\"", "\"x\t=2+2\ty\""},
        {"a;+1", "\"a;'+1\"", "\"a;+1\""},
        {"a;-1", "\"a;'-1\"", "\"a;-1\""},
        {"a;@SUM(1)", "\"a;'@SUM(1)\"", "\"a;@SUM(1)\""},
        {"=1;=2", "\"'=1;'=2\"", "\"=1;=2\""},
        {";=1", "\";'=1\"", "\";=1\""},
        {"a;;=1", "\"a;;'=1\"", "\"a;;=1\""},
        // A tab or a CR after a ";" can stand before a formula, as at a cell's start.
        {"a;\t=1", "\"a;'\t'=1\"", "\"a;\t=1\""},
        {"a;\r=1", "\"a;'\r=1\"", "\"a;\r=1\""},
        {"B\xc3\xbcro;=1", "\"B\xc3\xbcro;'=1\"", "\"B\xc3\xbcro;=1\""},
        // Not after a blank, a comma (quoted, and read by the quotes) or a line break.
        {"a; =1", "\"a; =1\"", "\"a; =1\""},
        {"a,=1", "\"a,=1\"", "\"a,=1\""},
        {"a\n=1", "\"a\n=1\"", "\"a\n=1\""},
        {"a;b=1", "\"a;b=1\"", "\"a;b=1\""},
    };
    for (const SeparatorCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(csv::field(c.bytes, csv::Cells::Guarded), c.guarded);
        EXPECT_EQ(csv::field(c.bytes, csv::Cells::Raw), c.raw);
        // Split as such a reader splits, no piece of the guarded field begins a formula.
        for (const char separator : {';', '\t'}) {
            std::size_t start = 0;
            for (;;) {
                const std::size_t end = c.guarded.find(separator, start);
                const std::string piece = c.guarded.substr(start, end == std::string::npos ? end : end - start);
                EXPECT_TRUE(piece.empty() || std::string("=+-@\t\r").find(piece[0]) == std::string::npos)
                    << "'" << piece << "' after splitting on " << (separator == ';' ? "';'" : "a tab");
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
    }
}

// --csv's file begins with the byte order mark that makes a spreadsheet read it as UTF-8;
// --csv-raw's does not, nor one for a console.
TEST(CliCsvWriter, ByteOrderMarkBeginsTheGuardedFileOnly) {
    struct MarkCase {
        csv::Cells cells;
        bool byteOrderMark;
        bool marked;
    };
    const MarkCase cases[] = {
        {csv::Cells::Guarded, true, true},
        {csv::Cells::Raw, true, false},
        {csv::Cells::Guarded, false, false},
        {csv::Cells::Raw, false, false},
    };
    const std::vector<std::string> records = {"<MACUAA>000400a112c3</MACUAA><LOCATION>B\xc3\xbcro</LOCATION>"};
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(std::string(c.cells == csv::Cells::Raw ? "raw" : "guarded") + (c.byteOrderMark ? "" : ", no mark"));
        output::RenderOptions options;
        options.cells = c.cells;
        options.byteOrderMark = c.byteOrderMark;
        options.columns = {"MACUAA", "LOCATION"};
        const std::string rows = "MACUAA,LOCATION\r\n000400a112c3,B\xc3\xbcro\r\n";
        EXPECT_EQ(output::render(OutputFormat::Csv, records, options).text, (c.marked ? "\xef\xbb\xbf" : "") + rows);
    }
    EXPECT_EQ(std::string(csv::kByteOrderMark), "\xef\xbb\xbf");
}

const std::vector<RecordFields> kRecords = {
    RecordFields::parse("<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><IPADDRESS>10.1.2.3</IPADDRESS>"
                        "<MODEL>\"Net Adapter 3\"</MODEL><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>"),
    RecordFields::parse("<ADAPTERPORT>2</ADAPTERPORT><LOCATION>Hall, 2nd floor</LOCATION>"
                        "<MACUAA>000400a112c3</MACUAA><IPGATEWAY>10.1.2.254</IPGATEWAY><=HYPERLINK>@x</=HYPERLINK>"),
};

TEST(CliCsvWriter, EveryColumnWithoutColumnsAskedFor) {
    const std::vector<std::string> columns = csv::everyColumn(kRecords);
    EXPECT_EQ(columns, (std::vector<std::string>{"MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY",
                                                 "SUBNETADDRESS", "MODEL", "LOCATION", "=HYPERLINK"}));
    // Tag names are cells too.
    EXPECT_EQ(csv::write(kRecords, columns),
              "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,MODEL,LOCATION,'=HYPERLINK\r\n"
              "000400a112c3,1,10.1.2.3,,,,\"\"\"Net Adapter 3\"\"\",,\r\n"
              "000400a112c3,2,,,10.1.2.254,,,\"Hall, 2nd floor\",'@x\r\n");
    EXPECT_EQ(csv::write(kRecords, columns, csv::Cells::Raw),
              "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,MODEL,LOCATION,=HYPERLINK\r\n"
              "000400a112c3,1,10.1.2.3,,,,\"\"\"Net Adapter 3\"\"\",,\r\n"
              "000400a112c3,2,,,10.1.2.254,,,\"Hall, 2nd floor\",@x\r\n");
    // No record: the header of the first columns alone.
    EXPECT_EQ(csv::write({}, csv::everyColumn({})), "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS\r\n");
}

TEST(CliCsvWriter, ColumnsAskedForInTheirOrder) {
    struct ColumnsCase {
        std::vector<std::string> columns;
        std::string written;
    };
    const ColumnsCase cases[] = {
        {{"ADAPTERPORT", "MACUAA"}, "ADAPTERPORT,MACUAA\r\n1,000400a112c3\r\n2,000400a112c3\r\n"},
        // A tag that no record carries gives an empty column; one that some carry, empty cells.
        {{"LOCATION", "NOSUCHTAG", "ADAPTERPORT"}, "LOCATION,NOSUCHTAG,ADAPTERPORT\r\n,,1\r\n\"Hall, 2nd floor\",,2\r\n"},
        // BROADCASTADDRESS is left out only by default.
        {{"BROADCASTADDRESS"}, "BROADCASTADDRESS\r\n10.1.2.255\r\n\r\n"},
        // Names are compared byte for byte.
        {{"macuaa", "=HYPERLINK"}, "macuaa,'=HYPERLINK\r\n,\r\n,'@x\r\n"},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(csv::write(kRecords, c.columns), c.written);
    }
}

}  // namespace
