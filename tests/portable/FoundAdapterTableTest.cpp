/*
 * Pins how adapter replies are kept and selected. A record is a string of tagged elements held
 * under a key of its MACUAA and ADAPTERPORT values, and a later record with the same key replaces
 * the earlier one. The tests store records, read them back through enumerate with a filter string
 * and compare the resulting list, order included. Others cover the limits on records and bytes,
 * and hold the filter that is read once against a plainer implementation.
 */
#include <gtest/gtest.h>

#include "discovery/FoundAdapterTable.h"
#include "discovery/RecordFilter.h"
#include "support/StraightforwardReply.h"

namespace {

// Shares its MACUAA with kPort2 and its port with kOther, so only the two values joined tell the
// three records apart.
const std::string kPort1 = "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400a112c3</MACUAA><IPADDRESS>10.1.2.3</IPADDRESS>"
                           "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";
const std::string kPort2 = "<ADAPTERPORT>2</ADAPTERPORT><MACUAA>000400a112c3</MACUAA><IPADDRESS>10.1.2.3</IPADDRESS>"
                           "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";
const std::string kOther = "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400b00001</MACUAA><IPADDRESS>10.1.2.9</IPADDRESS>"
                           "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";

TEST(FoundAdapterTable, KeyJoinsMacAndPort) {
    EXPECT_EQ(makeRecordKey(kPort1), "000400a112c3__1");
    // Absent elements count as empty text and only the separator remains, so records lacking both
    // would share one key.
    EXPECT_EQ(makeRecordKey("<IPADDRESS>1.2.3.4</IPADDRESS>"), "__");
}

struct FilterCase {
    const char* filter;
    std::vector<std::string> expected;
};

TEST(FoundAdapterTable, EnumeratesMatchingRecordsInKeyOrder) {
    FoundAdapterTable table;
    // Stored in reverse key order, so a listing by arrival would fail: the keys sort as
    // 000400a112c3__1, 000400a112c3__2, 000400b00001__1.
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
        // Starts non-empty so that the comparison fails if enumerate appends to the caller's list
        // instead of replacing it.
        std::list<std::string> records{"stale"};
        table.enumerate(records, c.filter);
        EXPECT_EQ(std::vector<std::string>(records.begin(), records.end()), c.expected);
    }
}

TEST(FoundAdapterTable, SameKeyKeepsTheLaterRecord) {
    FoundAdapterTable table;
    table.store(kPort1);
    // Has the key of kPort1 but no IPADDRESS, so merging the two records instead of replacing the
    // first would show the old address.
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

namespace {

// Adding 100000 gives six digits for the small adapter numbers used here, so key order equals
// numeric order and equal padding means equal length. The padding lies outside the key: it changes
// a record's size, not its identity.
std::string recordOf(int adapter, std::size_t padding) {
    return "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>" + std::to_string(100000 + adapter) + "</MACUAA><X>" +
           std::string(padding, 'x') + "</X>";
}

// What one run may store is bounded by records and by bytes; a record that does not fit is
// dropped and the records stored before it stay.
TEST(FoundAdapterTable, WhatOneRunStoresIsBounded) {
    struct BoundCase {
        const char* what;
        std::size_t maxRecords;
        std::size_t maxBytes;
        int adapters;
        std::size_t padding;
        std::size_t kept;
    };
    const std::size_t size = recordOf(0, 10).size();
    // With padding 10 a record is 68 bytes. The first case fills both limits exactly, 10 records
    // and 680 bytes, so reaching a limit is still allowed. In the last, 4 * 68 + 34 = 306 bytes
    // take four records (272) and refuse the fifth (340).
    const BoundCase cases[] = {
        {"within both bounds", 10, 10 * size, 10, 10, 10},
        {"the record count bounds", 3, 100 * size, 10, 10, 3},
        {"the bytes bound", 100, 4 * size + size / 2, 10, 10, 4},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        FoundAdapterTable table(c.maxRecords, c.maxBytes);
        for (int adapter = 0; adapter < c.adapters; ++adapter) table.store(recordOf(adapter, c.padding));
        std::list<std::string> records;
        table.enumerate(records, "");
        ASSERT_EQ(records.size(), c.kept);
        EXPECT_EQ(records.front(), recordOf(0, c.padding));
        EXPECT_EQ(records.back(), recordOf(static_cast<int>(c.kept) - 1, c.padding));
    }

    // A full table still takes a later reply of a port it holds, and after clear() a new run.
    FoundAdapterTable table(2, 1000);
    table.store(recordOf(0, 10));
    table.store(recordOf(1, 10));
    // A third key in a table for two, so it is dropped; the next store reuses the key of adapter 0
    // and passes. The 1000 bytes leave ample room, so only the count decides.
    table.store(recordOf(2, 10));
    table.store(recordOf(0, 20));
    std::list<std::string> records;
    table.enumerate(records, "");
    EXPECT_EQ(records, (std::list<std::string>{recordOf(0, 20), recordOf(1, 10)}));
    table.clear();
    table.store(recordOf(2, 10));
    table.store(recordOf(3, 10));
    table.enumerate(records, "");
    EXPECT_EQ(records, (std::list<std::string>{recordOf(2, 10), recordOf(3, 10)}));
}

TEST(FoundAdapterTable, DefaultBoundsHoldManyAdapters) {
    EXPECT_GE(FoundAdapterTable::kMaxRecords, 100000u);
    // Allows an average of 256 bytes a record at the full count; kPort1 takes 174.
    EXPECT_GE(FoundAdapterTable::kMaxBytes, FoundAdapterTable::kMaxRecords * 256);
}

}  // namespace

namespace {

// Enumerate reads the filter once; whatever the filter's shape, it selects exactly the records
// that the straightforward matchesFilter selects, in key order, and so does matchesFilter of the
// filter read once.
TEST(FoundAdapterTable, EnumerateSelectsWhatMatchesFilterSelects) {
    // The fourth record's MACUAA value contains the key's separator: its key 000400a112c3__9__1
    // begins like those of kPort1 and kPort2, so a search by key prefix must still compare the
    // value itself.
    const std::vector<std::string> stored = {
        kPort1, kPort2, kOther,
        "<ADAPTERPORT>1</ADAPTERPORT><NAME><A>x</A></NAME><MACUAA>000400a112c3__9</MACUAA>",
        "<ADAPTERPORT>2</ADAPTERPORT><MACUAA></MACUAA><A>y</A>",
        "<ADAPTERPORT>3</ADAPTERPORT><A>z</A>",
        "</MACUAA><ADAPTERPORT>4</ADAPTERPORT><MACUAA>000400a112c3</MACUAA>",
    };
    FoundAdapterTable table;
    for (const std::string& record : stored) table.store(record);
    const char* filters[] = {
        "<MACUAA>000400a112c3</MACUAA>",
        "<MACUAA>000400a112c3__9</MACUAA>",
        "<MACUAA></MACUAA>",
        "<MACUAA>000400a112c3</MACUAA><MACUAA>000400b00001</MACUAA>",
        "<A>x</A>",
        "<A></A>",
        "<X><A>y</A></X><A>z</A>",                    // the first <A> lies inside X's value
        "junk<B<A>x</A>",                            // a name that holds "<"
        "<A>x</A>junk <A>y</A>",
        "<A>z</A>a<b",                               // "<" between elements
        "</A>q<//A><A>y</A>",                        // a name that begins with "/"
        "<A>y</A><B>",                               // an unclosed element ends the conditions
        "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400a112c3</MACUAA>",
        "<IPADDRESS>10.1.2.3</IPADDRESS><MACUAA>000400a112c3</MACUAA>",
        "plain",
    };
    for (const char* filter : filters) {
        SCOPED_TRACE(filter);
        std::list<std::string> expected;
        std::list<std::string> all;
        // Taking the candidates from an unfiltered enumeration puts expected in key order without
        // sorting here.
        table.enumerate(all, "");
        const RecordFilter compiled(filter);
        for (const std::string& record : all) {
            const bool matches = straightforward::matchesFilter(record, filter);
            EXPECT_EQ(matchesFilter(record, compiled), matches) << record;
            if (matches) expected.push_back(record);
        }
        std::list<std::string> records;
        table.enumerate(records, filter);
        EXPECT_EQ(records, expected);
    }
}

}  // namespace
