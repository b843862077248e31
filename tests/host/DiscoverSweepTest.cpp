#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/LoopbackAdapter.h"
#include "host/PluginLibrary.h"
#include "vectors/LoopbackRecords.h"
#include "vectors/ReplyVectors.inc"

namespace {

constexpr std::uint32_t kInvalidParameter = 87;

using loopbackrecords::kPort1;
using loopbackrecords::kPort2;

std::string withSubnet(std::string record, const std::string& subnet) {
    const std::string from = "<SUBNETADDRESS>127.0.0.1</SUBNETADDRESS>";
    record.replace(record.find(from), from.size(), "<SUBNETADDRESS>" + subnet + "</SUBNETADDRESS>");
    return record;
}

// The adapter stand-in on 127.0.0.1:5353 and the plug-in, searched through Discover's SWEEP.
class DiscoverSweep : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.loaded());
        ASSERT_TRUE(adapter.bound()) << "127.0.0.1:5353 is taken";
        ASSERT_EQ(plugin.Initialize(), 0u);
    }
    void TearDown() override { plugin.Uninitialize(); }

    std::vector<std::string> records() {
        std::uint32_t needed = 0;
        std::string buffer(1, '\0');
        if (plugin.Enumerate(&buffer[0], 0, &needed, "") == 122) {
            buffer.assign(needed, '\0');
            EXPECT_EQ(plugin.Enumerate(&buffer[0], needed, &needed, ""), 0u);
        }
        std::vector<std::string> list;
        for (std::size_t at = 0; at < needed; at += list.back().size() + 1) list.emplace_back(buffer.c_str() + at);
        return list;
    }

    PluginLibrary plugin;
    LoopbackAdapter adapter{{LoopbackAdapter::Datagram(std::begin(replyvectors::kHostConfigFullName),
                                                       std::end(replyvectors::kHostConfigFullName))}};
};

TEST_F(DiscoverSweep, HostsOfARangeGiveTheRecordsOfAUnicastEntry) {
    struct Case {
        const char* text;
        int queries;  // that reach the stand-in
        std::vector<std::string> records;
    };
    const std::string slash30 = "127.0.0.0";
    const Case cases[] = {
        // The records of <RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets>.
        {"<SWEEP>127.0.0.1</SWEEP>", 1, {kPort1, kPort2}},
        {"<SWEEP>127.0.0.1-127.0.0.1</SWEEP>", 1, {kPort1, kPort2}},
        // SUBNETADDRESS is the host AND the range's mask.
        {"<SWEEP>127.0.0.0/30</SWEEP>", 1, {withSubnet(kPort1, slash30), withSubnet(kPort2, slash30)}},
        {"<SWEEP>127.0.0.1-127.0.0.2:255.0.0.0</SWEEP>", 1,
         {withSubnet(kPort1, "127.0.0.0"), withSubnet(kPort2, "127.0.0.0")}},
        {"<SWEEP>127.0.0.0/30;!127.0.0.2</SWEEP><QUERIES>2</QUERIES>", 2,
         {withSubnet(kPort1, slash30), withSubnet(kPort2, slash30)}},
        // A host that is also a table target is searched once, as the table's entry.
        {"<SWEEP>127.0.0.0/30</SWEEP><RemoteSubnets>127.0.0.1:255.255.0.0;</RemoteSubnets><UNICAST>1</UNICAST>", 1,
         {withSubnet(kPort1, "127.0.0.0"), withSubnet(kPort2, "127.0.0.0")}},
        // Left out: no query at all.
        {"<SWEEP>127.0.0.0/30;!127.0.0.1</SWEEP>", 0, {}},
        // With no element, or an empty one, the run is the text's without it.
        {"<SWEEP></SWEEP><RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets>", 1, {kPort1, kPort2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = adapter.queries();
        EXPECT_EQ(plugin.Discover((std::string(c.text) + "<TIMEOUT>300</TIMEOUT>").c_str()), 0u);
        EXPECT_EQ(adapter.queries() - before, c.queries);
        EXPECT_EQ(records(), c.records);
    }
}

TEST_F(DiscoverSweep, AMalformedOrTooLargeSweepIsRefusedAndSearchesNothing) {
    const std::string loopback = "<RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets><TIMEOUT>300</TIMEOUT>";
    const char* const refused[] = {
        "<SWEEP>127.0.0.1;bogus</SWEEP>",
        "<SWEEP>127.0.0.1/33</SWEEP>",
        "<SWEEP>127.0.0.9-127.0.0.1</SWEEP>",
        "<SWEEP>10.0.0.0/7</SWEEP>",                   // more than a /8
        "<SWEEP>10.0.0.0-11.0.0.0</SWEEP>",            // a /8 and one more host
        "<SWEEP>0.0.0.0/1;!0.0.0.0/2;!64.0.0.0/3</SWEEP>",  // counted before the exclusions
        "<SWEEP>10.0.0.0/8;127.0.0.1;127.0.0.2;127.0.0.3</SWEEP>",
    };
    for (const char* sweep : refused) {
        SCOPED_TRACE(sweep);
        ASSERT_EQ(plugin.Discover(loopback.c_str()), 0u);
        ASSERT_EQ(records(), (std::vector<std::string>{kPort1, kPort2}));
        const int before = adapter.queries();
        EXPECT_EQ(plugin.Discover((std::string(sweep) + loopback).c_str()), kInvalidParameter);
        EXPECT_EQ(adapter.queries(), before);  // not even the table's target
        EXPECT_TRUE(records().empty());       // the earlier run's records are gone
    }
}

}  // namespace
