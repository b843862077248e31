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
        {"tab\tand\x01", "tab\tand\x01"},  // other control bytes need no quotes
        {"=1+2", "=1+2"},                   // the bytes as they are, formulas included
        // Bytes from 0x80 are the characters U+0080 to U+00FF, in UTF-8.
        {"\x80", "\xc2\x80"},
        {"caf\xe9", "caf\xc3\xa9"},
        {"\xff,", "\"\xc3\xbf,\""},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(csv::field(c.bytes), c.written);
    }
}

TEST(CliCsvWriter, HeaderOfTheTableColumnsThenOneRowPerRecord) {
    const std::vector<RecordFields> records = {
        RecordFields::parse("<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><IPADDRESS>10.1.2.3</IPADDRESS>"
                            "<MODEL>\"Net Adapter 3\"</MODEL><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>"),
        RecordFields::parse("<ADAPTERPORT>2</ADAPTERPORT><LOCATION>Hall, 2nd floor</LOCATION>"
                            "<MACUAA>000400a112c3</MACUAA><IPGATEWAY>10.1.2.254</IPGATEWAY>"),
    };
    EXPECT_EQ(csv::write(RecordTable(records)),
              "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,MODEL,LOCATION\r\n"
              "000400a112c3,1,10.1.2.3,,,,\"\"\"Net Adapter 3\"\"\",\r\n"
              "000400a112c3,2,,,10.1.2.254,,,\"Hall, 2nd floor\"\r\n");
    // No record: the header of the fixed columns alone.
    EXPECT_EQ(csv::write(RecordTable({})), "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS\r\n");
}

}  // namespace
