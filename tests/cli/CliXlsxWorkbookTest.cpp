// The workbook of --xlsx and the ZIP archive that holds it, read back by a reader of the tests'
// own (ZipReader); tests/cli/check_xlsx_sample.py reads a sample with Python's zipfile, XML
// parser and openpyxl.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Output.h"
#include "XlsxWorkbook.h"
#include "ZipArchive.h"
#include "ZipReader.h"

namespace {

// Checks the writing of a workbook from the bottom up: the CRC and the stored entries of the ZIP
// archive, then the names and texts of cells, the parts of a whole sheet, and last the step from
// records to rows. What is written is unpacked again with ZipReader, which reckons the CRC in a
// way of its own, so the writer is not measured by its own code. The sheet's XML is searched as
// text and not parsed, so the tests depend on the exact order and spelling of its attributes.
// Limits are tried at the last value that fits and just beyond it.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Goes on after the whole match, so overlapping matches count once. `part` must not be empty,
    // or the search would never advance.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(CliZipArchive, Crc32OfKnownTexts) {
    struct CrcCase {
        std::string data;
        std::uint32_t crc;
    };
    const CrcCase cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},  // the check value of CRC-32/ISO-HDLC
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1, '\0'), 0xD202EF8Du},
        {std::string(4, '\xff'), 0xFFFFFFFFu},
    };
    for (const CrcCase& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(ZipArchive::crc32(c.data), c.crc);
        // The reader's own reckoning has to meet the known values as well, because it is the
        // measure for the comparisons further down.
        EXPECT_EQ(ZipReader::bitwiseCrc32(c.data), c.crc);
    }
    // The table against the bit-by-bit reckoning, for every byte value and a text of all of them.
    std::string every;
    // Counts in an int, since an unsigned char would wrap from 255 to 0 and never reach 256.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(ZipArchive::crc32(one), ZipReader::bitwiseCrc32(one)) << byte;
        every += one;
    }
    // 512 bytes in one text, so each value is also reckoned on top of a CRC left by the bytes
    // before it.
    EXPECT_EQ(ZipArchive::crc32(every + every), ZipReader::bitwiseCrc32(every + every));
}

TEST(CliZipArchive, StoredEntriesReadBackInTheirOrder) {
    struct ArchiveCase {
        const char* name;
        // Pairs in a vector and not a map, because the order of the entries is part of what is
        // tested.
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::string binary;
    // Holds the zero byte too, so content that is handled as a C string would come back short.
    for (int byte = 0; byte < 256; ++byte) binary += static_cast<char>(byte);
    // The entry "big" has 300,256 bytes, more than a 16-bit size could express, and "after" is
    // there to show that an entry behind it is still found at its offset.
    const ArchiveCase cases[] = {
        {"no entry", {}},
        {"one empty entry", {{"empty.txt", ""}}},
        {"folders and binary content",
         {{"[Content_Types].xml", "<Types/>"}, {"xl/worksheets/sheet1.xml", "<worksheet/>"}, {"bin/every", binary}}},
        {"a larger entry", {{"big", std::string(300000, 'x') + binary}, {"after", "z"}}},
    };
    for (const ArchiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZipArchive archive;
        for (const auto& entry : c.entries) archive.add(entry.first, entry.second);
        const std::string bytes = archive.bytes();
        std::vector<ZipReader::Entry> read;
        std::string error;
        ASSERT_TRUE(ZipReader::read(bytes, read, error)) << error;
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(read.size(), c.entries.size());
        for (std::size_t index = 0; index < read.size(); ++index) {
            EXPECT_EQ(read[index].name, c.entries[index].first);
            EXPECT_EQ(read[index].content, c.entries[index].second);
            // A DOS date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and
            // the day in the low five bits: 0, 1 and 1 give 33. As the date is fixed and not taken
            // from a clock, equal entries can give equal bytes.
            EXPECT_EQ(read[index].date, (1 << 5) | 1);  // 1980-01-01
            EXPECT_EQ(read[index].time, 0);
            EXPECT_EQ(read[index].flags, 0);
        }
        // The same entries give the same bytes.
        ZipArchive again;
        for (const auto& entry : c.entries) again.add(entry.first, entry.second);
        EXPECT_EQ(again.bytes(), bytes);
    }
    // The reader finds a changed byte of content.
    ZipArchive archive;
    // The name is one byte long, which puts the content at offset 30 + 1 = 31.
    archive.add("a", "content");
    std::string bytes = archive.bytes();
    bytes[31] = 'C';  // the first byte of the content, after the 30-byte header and the name
    std::vector<ZipReader::Entry> read;
    std::string error;
    EXPECT_FALSE(ZipReader::read(bytes, read, error));
    // The sizes still agree after the change, so the CRC is what gives it away, and the error
    // names the entry.
    EXPECT_EQ(error, "CRC of a");
}

// Column letters count in base 26 without a zero: after Z (25) comes AA (26), and after ZZ (701)
// comes AAA (702). XFD is 24 * 676 + 6 * 26 + 4 = 16384 counted from 1, so its index is 16383.
TEST(CliXlsxWorkbook, ColumnNames) {
    struct NameCase {
        std::size_t index;
        const char* name;
    };
    const NameCase cases[] = {{0, "A"},    {1, "B"},     {25, "Z"},     {26, "AA"},  {27, "AB"},
                              {51, "AZ"},  {52, "BA"},   {701, "ZZ"},   {702, "AAA"}, {16383, "XFD"}};
    for (const NameCase& c : cases) EXPECT_EQ(XlsxWorkbook::columnName(c.index), c.name) << c.index;
}

TEST(CliXlsxWorkbook, CellTextIsXmlThatGivesBackTheValue) {
    struct TextCase {
        const char* name;
        std::string value;
        std::string xml;
    };
    // A control that XML forbids becomes _xHHHH_, so text that already looks like that must have
    // its underscore escaped: _x0041_ is written _x005F_x0041_, or a reader would show A. Text
    // without four hex digits and a closing underscore stays as it is. A value that is not valid
    // UTF-8 is read as Latin-1, where the byte E9 becomes C3 A9.
    const TextCase cases[] = {
        {"plain", "000400112233", "000400112233"},
        {"leading zeros", "00123", "00123"},
        {"markup", "a&b<c>d", "a&amp;b&lt;c&gt;d"},
        {"quotes need no escape in element content", "\"x\" 'y'", "\"x\" 'y'"},
        {"a formula stays text, without an apostrophe", "=1+1", "=1+1"},
        {"tab and line feed as they are", "a\tb\nc", "a\tb\nc"},
        {"a carriage return as a reference", "a\r\nb\r", "a&#13;\nb&#13;"},
        {"controls that XML forbids", std::string("\x01\x08\x0b\x0c\x1b\x1f", 6), "_x0001__x0008__x000B__x000C__x001B__x001F_"},
        {"U+FFFE and U+FFFF", "\xef\xbf\xbe\xef\xbf\xbf", "_xFFFE__xFFFF_"},
        {"text that reads as an escape", "_x0041_ and _xabcd_", "_x005F_x0041_ and _x005F_xabcd_"},
        {"text that does not", "_x00g1_ _x0041 x0041_ __x", "_x00g1_ _x0041 x0041_ __x"},
        {"an escape's underscore begins at an escaped control", std::string("_x\x01") + "_x0001_", "_x_x0001__x005F_x0001_"},
        {"UTF-8 as it is", "B\xc3\xbcro 3, S\xc3\xbc" "d \xe2\x82\xac \xf0\x9f\x96\xa8", "B\xc3\xbcro 3, S\xc3\xbc" "d \xe2\x82\xac \xf0\x9f\x96\xa8"},
        {"C1 controls are XML characters", "\xc2\x80\xc2\x9b", "\xc2\x80\xc2\x9b"},
        {"other bytes as Latin-1", "caf\xe9 \x9b", "caf\xc3\xa9 \xc2\x9b"},
        {"Latin-1 with a control byte", "\x01\xff", "_x0001_\xc3\xbf"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so that the check below fails if cellText leaves the flag untouched.
        bool cut = true;
        EXPECT_EQ(XlsxWorkbook::cellText(c.value, cut), c.xml);
        EXPECT_FALSE(cut);
    }
}

// A cell holds 32,767 UTF-16 units: a longer value is cut, never inside a surrogate pair; an
// escaped control is one character.
TEST(CliXlsxWorkbook, CutsAValueAtWhatACellHolds) {
    const std::string emoji = "\xf0\x9f\x96\xa8";  // two UTF-16 units
    const std::size_t most = XlsxWorkbook::kMaxCellUnits;
    struct CutCase {
        const char* name;
        std::string value;
        bool cut;
        std::string xml;
    };
    // The limit is 32,767 units. With 32,766 letters a pair would end at 32,768, so it is dropped
    // whole and the cell ends one unit short; with 32,765 letters the pair ends exactly at the
    // limit and stays.
    const CutCase cases[] = {
        {"as long as a cell holds", std::string(most, 'a'), false, std::string(most, 'a')},
        {"one more", std::string(most + 1, 'a'), true, std::string(most, 'a')},
        {"a pair that would end beyond", std::string(most - 1, 'a') + emoji, true, std::string(most - 1, 'a')},
        {"a pair that ends at the limit", std::string(most - 2, 'a') + emoji, false, std::string(most - 2, 'a') + emoji},
        {"escaped controls", std::string(most + 3, '\x01'), true, [&] {
             std::string xml;
             for (std::size_t n = 0; n < most; ++n) xml += "_x0001_";
             return xml;
         }()},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so cellText has to set the flag in both
        // directions.
        bool cut = !c.cut;
        EXPECT_EQ(XlsxWorkbook::cellText(c.value, cut), c.xml);
        EXPECT_EQ(cut, c.cut);
    }
}

// The pieces of an unpacked workbook that the tests look into. A text stays empty if its part is
// not in the archive.
struct WorkbookParts {
    std::string sheet;
    std::string strings;
    // In the order of the archive, which one test compares as a whole.
    std::vector<std::string> names;
};

// Unpacks the finished workbook. A part that is not found leaves its text empty, so a later search
// for expected XML in it fails instead of reading through a null pointer.
WorkbookParts partsOf(const XlsxWorkbook& workbook) {
    std::vector<ZipReader::Entry> entries;
    std::string error;
    WorkbookParts parts;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return one.
    EXPECT_TRUE(ZipReader::read(workbook.bytes(), entries, error)) << error;
    for (const ZipReader::Entry& entry : entries) parts.names.push_back(entry.name);
    if (const ZipReader::Entry* sheet = ZipReader::find(entries, "xl/worksheets/sheet1.xml")) parts.sheet = sheet->content;
    if (const ZipReader::Entry* strings = ZipReader::find(entries, "xl/sharedStrings.xml")) parts.strings = strings->content;
    return parts;
}

// Expects text that is already escaped for XML. The attribute makes a reader keep spaces at the
// ends of the text.
std::string sharedString(const std::string& xml) { return "<si><t xml:space=\"preserve\">" + xml + "</t></si>"; }

TEST(CliXlsxWorkbook, EveryCellIsASharedTextString) {
    const std::string mac = "000400112233";
    const std::string serial = "00123";
    const std::string location = "B\xc3\xbcro 3, S\xc3\xbc" "d";
    const std::string empty;
    XlsxWorkbook workbook({"MACUAA", "SERIAL", "=HYPERLINK", "LOCATION"});
    // A null pointer means that the row has no cell in that column; a pointer to an empty string,
    // as in the next row, gives a cell with empty text.
    workbook.addRow({&mac, &serial, nullptr, &location});
    workbook.addRow({&mac, nullptr, &empty, &location, &serial});  // a fifth cell has no column
    const WorkbookParts parts = partsOf(workbook);
    EXPECT_EQ(parts.names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                                      "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                                      "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}));
    // Each text once, in the order of its first cell; 10 cells refer to 8 strings.
    EXPECT_NE(parts.strings.find("count=\"10\" uniqueCount=\"8\">" + sharedString("MACUAA") + sharedString("SERIAL") +
                                 sharedString("=HYPERLINK") + sharedString("LOCATION") + sharedString(mac) +
                                 sharedString(serial) + sharedString(location) + sharedString("") + "</sst>"),
              std::string::npos)
        << parts.strings;
    struct CellCase {
        const char* reference;
        const char* style;  // 2 the bold header, 1 text
        int string;         // -1: no cell
    };
    // The numbers are places in the shared strings: the header takes 0 to 3, so the first value in
    // A2 is 4. A3 repeats that text and refers to 4 again, and the empty text in C3 is 7.
    const CellCase cells[] = {
        {"A1", "2", 0}, {"B1", "2", 1}, {"C1", "2", 2}, {"D1", "2", 3},
        {"A2", "1", 4}, {"B2", "1", 5}, {"C2", "", -1}, {"D2", "1", 6},
        {"A3", "1", 4}, {"B3", "", -1}, {"C3", "1", 7}, {"D3", "1", 6}, {"E3", "", -1},
    };
    for (const CellCase& c : cells) {
        SCOPED_TRACE(c.reference);
        // The closing quote belongs to the prefix, so that A1 does not also match A10.
        const std::string prefix = std::string("<c r=\"") + c.reference + "\"";
        if (c.string < 0) {
            EXPECT_EQ(parts.sheet.find(prefix), std::string::npos);
        } else {
            EXPECT_NE(parts.sheet.find(prefix + " s=\"" + c.style + "\" t=\"s\"><v>" + std::to_string(c.string) +
                                       "</v></c>"),
                      std::string::npos)
                << parts.sheet;
        }
    }
    // The space after <c keeps <col and <cols> out of the count.
    EXPECT_EQ(occurrences(parts.sheet, "<c "), 10u);
    EXPECT_EQ(occurrences(parts.sheet, "t=\"s\""), 10u);  // no number, formula or inline cell
    EXPECT_EQ(parts.sheet.find("<f>"), std::string::npos);
    EXPECT_NE(parts.sheet.find("<dimension ref=\"A1:D3\"/>"), std::string::npos);
    EXPECT_NE(parts.sheet.find("state=\"frozen\""), std::string::npos);  // the header stays in view
    // The fifth cell of the second row does not count as a left-out column; that count is about
    // headers beyond the sheet's limit.
    EXPECT_EQ(workbook.leftOutColumns(), 0u);
    EXPECT_EQ(workbook.cutCells(), 0u);
}

// Each column is as wide as its longest line of text, two characters more, at most 100 + 2.
TEST(CliXlsxWorkbook, ColumnsAreSizedToTheirText) {
    struct WidthCase {
        const char* name;
        std::string header;
        std::vector<std::string> values;
        std::size_t width;
    };
    // LOCATION has 8 characters and gives 10. The 11 characters of the Latin text give 13, though
    // it has more bytes in UTF-8; four wide characters count as 8 and give 10; of several lines
    // the longest counts, cdef with 4 giving 6.
    const WidthCase cases[] = {
        {"the header is longest", "LOCATION", {"a", "bc"}, 10},
        {"a value is longest", "MACUAA", {"000400112233"}, 14},
        {"characters, not bytes", "L", {"B\xc3\xbcro 3, S\xc3\xbc" "d"}, 13},
        {"the longest line of a value", "N", {"ab\r\ncdef\nx"}, 6},
        {"wide characters take two", "N", {"\xe3\x83\x97\xe3\x83\xaa\xe3\x83\xb3\xe3\x82\xbf"}, 10},
        {"at most 100", "N", {std::string(300, 'x')}, 102},
        {"an empty column", "", {}, 2},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The column under test is the second. The first keeps its header of 5 characters and thus
        // the width 7, which shows that one column's text does not widen another.
        XlsxWorkbook workbook({"first", c.header});
        for (const std::string& value : c.values) workbook.addRow({nullptr, &value});
        const WorkbookParts parts = partsOf(workbook);
        EXPECT_NE(parts.sheet.find("<col min=\"2\" max=\"2\" width=\"" + std::to_string(c.width) +
                                   "\" style=\"1\" customWidth=\"1\"/>"),
                  std::string::npos)
            << parts.sheet.substr(0, 1200);
        EXPECT_NE(parts.sheet.find("<col min=\"1\" max=\"1\" width=\"7\" style=\"1\" customWidth=\"1\"/>"),
                  std::string::npos);
    }
}

TEST(CliXlsxWorkbook, LeavesOutWhatASheetCannotHold) {
    std::vector<std::string> header;
    // Two headers more than a sheet has columns.
    for (std::size_t n = 0; n < XlsxWorkbook::kMaxColumns + 2; ++n) header.push_back("T" + std::to_string(n));
    XlsxWorkbook wide(header);
    const std::string value = "v";
    // All cells point to the same value, so the row is as wide as the header without a text for
    // each cell.
    std::vector<const std::string*> cells(header.size(), &value);
    wide.addRow(cells);
    EXPECT_EQ(wide.leftOutColumns(), 2u);
    const WorkbookParts parts = partsOf(wide);
    EXPECT_NE(parts.sheet.find("<dimension ref=\"A1:XFD2\"/>"), std::string::npos);
    EXPECT_NE(parts.sheet.find("<c r=\"XFD2\""), std::string::npos);
    // Without a closing quote this matches the first column beyond the limit in whatever row it
    // might stand.
    EXPECT_EQ(parts.sheet.find("<c r=\"XFE"), std::string::npos);
    EXPECT_EQ(occurrences(parts.sheet, "<col "), XlsxWorkbook::kMaxColumns);

    XlsxWorkbook tall({"A"});
    // Adds kMaxRows + 2 rows. With the header that makes kMaxRows + 3, so 3 do not fit. The rows
    // have no cells, yet they count towards the limit and the sheet's dimension.
    for (std::size_t row = 1; row < XlsxWorkbook::kMaxRows + 3; ++row) tall.addRow({});
    EXPECT_EQ(tall.leftOutRows(), 3u);
    EXPECT_NE(partsOf(tall).sheet.find("<dimension ref=\"A1:A1048576\"/>"), std::string::npos);

    const std::string longer(XlsxWorkbook::kMaxCellUnits + 1, 'x');
    XlsxWorkbook cut({"A", "B"});
    cut.addRow({&longer, &longer});  // one shared string, two cells cut
    cut.addRow({&value, nullptr});
    // Counts cells and not texts: the long value is stored once but cut in two places. The short
    // value in the second row adds nothing.
    EXPECT_EQ(cut.cutCells(), 2u);
}

// The workbook of the records: the columns of --csv, each record's value in its tag's column,
// and a note for what the sheet could not hold.
TEST(CliXlsxWorkbook, RecordsBecomeRowsWithANoteOnWhatIsLeftOut) {
    const std::vector<RecordFields> records = {
        RecordFields::parse("<MACUAA>000400112233</MACUAA><SERIAL>00123</SERIAL><MODEL>=1+1</MODEL>"),
        RecordFields::parse("<SERIAL>0007</SERIAL><MACUAA>0004001a2b3c</MACUAA>"),
    };
    // The columns passed here set the order, not the records: the second record has SERIAL before
    // MACUAA and still gets its MACUAA in column A.
    const xlsx::Workbook workbook = xlsx::write(records, {"MACUAA", "SERIAL", "MODEL"});
    EXPECT_EQ(workbook.note, "");
    std::vector<ZipReader::Entry> entries;
    std::string error;
    ASSERT_TRUE(ZipReader::read(workbook.bytes, entries, error)) << error;
    const ZipReader::Entry* sheet = ZipReader::find(entries, "xl/worksheets/sheet1.xml");
    ASSERT_NE(sheet, nullptr);
    // Strings 0 to 2 are the header; then 000400112233, 00123, =1+1, 0004001a2b3c, 0007: the
    // cells of a row in the order of the columns.
    for (const char* cell : {"<c r=\"A2\" s=\"1\" t=\"s\"><v>3</v>", "<c r=\"B2\" s=\"1\" t=\"s\"><v>4</v>",
                             "<c r=\"C2\" s=\"1\" t=\"s\"><v>5</v>", "<c r=\"A3\" s=\"1\" t=\"s\"><v>6</v>",
                             "<c r=\"B3\" s=\"1\" t=\"s\"><v>7</v>"}) {
        EXPECT_NE(sheet->content.find(cell), std::string::npos) << cell;
    }
    // The second record has no MODEL, so its row has no cell there, not even an empty one.
    EXPECT_EQ(sheet->content.find("<c r=\"C3\""), std::string::npos);

    // One record without fields, which gets its single value below. The columns come from the list
    // passed to xlsx::write, so they count against the limit even if no record has the tag.
    std::vector<RecordFields> many(1);
    std::vector<std::string> columns;
    for (std::size_t n = 0; n < XlsxWorkbook::kMaxColumns + 5; ++n) columns.push_back("K" + std::to_string(n));
    many[0].add("K0", std::string(XlsxWorkbook::kMaxCellUnits + 1, 'x'));
    // 16,389 columns leave 5 over, and the value of 32,768 characters is one too long. Each loss
    // gets its own line with its own line break, and a single cut value is named in the singular.
    EXPECT_EQ(xlsx::write(many, columns).note,
              "cvnt: the workbook leaves out 5 tags beyond the 16384 columns a sheet holds; --columns TAG,... "
              "chooses the columns, --json shows every tag\n"
              "cvnt: the workbook cuts 1 value at 32767 characters, as much as a cell holds; --json and --raw keep "
              "them whole\n");
}

}  // namespace
