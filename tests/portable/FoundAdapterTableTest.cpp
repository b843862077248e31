#include <gtest/gtest.h>

#include "discovery/FoundAdapterTable.h"

namespace {

const std::string kPort1 = "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400a112c3</MACUAA><IPADDRESS>10.1.2.3</IPADDRESS>"
                           "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";
const std::string kPort2 = "<ADAPTERPORT>2</ADAPTERPORT><MACUAA>000400a112c3</MACUAA><IPADDRESS>10.1.2.3</IPADDRESS>"
                           "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";
const std::string kOther = "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400b00001</MACUAA><IPADDRESS>10.1.2.9</IPADDRESS>"
                           "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";

TEST(FoundAdapterTable, KeyJoinsMacAndPort) {
    EXPECT_EQ(makeRecordKey(kPort1), "000400a112c3__1");
    EXPECT_EQ(makeRecordKey("<IPADDRESS>1.2.3.4</IPADDRESS>"), "__");
}

struct FilterCase {
    const char* filter;
    std::vector<std::string> expected;
};

TEST(FoundAdapterTable, EnumeratesMatchingRecordsInKeyOrder) {
    FoundAdapterTable table;
    table.store(kOther);
    table.store(kPort2);
    table.store(kPort1);
    const FilterCase cases[] = {
        {"", {kPort1, kPort2, kOther}},
        {"<MACUAA>000400a112c3</MACUAA>", {kPort1, kPort2}},
        {"<IPADDRESS>10.9.9.9</IPADDRESS>", {}},
        {"<NOSUCHTAG></NOSUCHTAG>", {kPort1, kPort2, kOther}},  // an empty condition meets an absent element
        {"<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>2</ADAPTERPORT>", {kPort2}},
        {"<MACUAA>000400a112c3</MACUAA><IPADDRESS>10.1.2.9</IPADDRESS>", {}},  // only one condition met
        {"<ADAPTERPORT>1</ADAPTERPORT><ADAPTERPORT>2</ADAPTERPORT>", {kPort1, kOther}},  // first value twice
        {"plain text", {kPort1, kPort2, kOther}},
        {"<MACUAA>000400a112c3", {kPort1, kPort2, kOther}},  // no complete element: no condition
        {"<macuaa>000400a112c3</macuaa>", {}},  // names are case-sensitive: no record has this tag
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        std::list<std::string> records{"stale"};
        table.enumerate(records, c.filter);
        EXPECT_EQ(std::vector<std::string>(records.begin(), records.end()), c.expected);
    }
}

TEST(FoundAdapterTable, SameKeyKeepsTheLaterRecord) {
    FoundAdapterTable table;
    table.store(kPort1);
    const std::string later = "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400a112c3</MACUAA>"
                              "<SUBNETADDRESS>10.2.0.0</SUBNETADDRESS><BROADCASTADDRESS>10.2.255.255</BROADCASTADDRESS>";
    table.store(later);
    std::list<std::string> records;
    table.enumerate(records, "");
    EXPECT_EQ(std::vector<std::string>(records.begin(), records.end()), std::vector<std::string>{later});
    table.clear();
    table.enumerate(records, "");
    EXPECT_TRUE(records.empty());
}

}  // namespace
