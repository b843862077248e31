/*
 * Checks how subnets are stored by target address, written as tagged text and filled from a
 * semicolon-separated list of remote entries. The tests put subnets in through addSubnet or
 * addRemoteSubnets and read them back through targets() and textOf(), so both ways in are held to
 * the text that makeSubnetText gives. No table is shared between tests, and the case loop starts
 * each entry string with a new one.
 */
#include <gtest/gtest.h>

#include "discovery/RemoteSubnets.h"
#include "discovery/SubnetTable.h"

namespace {

constexpr std::uint32_t address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return std::uint32_t{a} << 24 | std::uint32_t{b} << 16 | std::uint32_t{c} << 8 | d;
}

TEST(SubnetTable, TextHoldsBroadcastMaskAndPortInThatOrder) {
    EXPECT_EQ(makeSubnetText(address(192, 168, 1, 255), address(255, 255, 255, 0), 5353),
              "<BROADCASTADDRESS>192.168.1.255</BROADCASTADDRESS><IPNETMASK>255.255.255.0</IPNETMASK>"
              "<IPPORT>5353</IPPORT>");
    // Zero is a value like any other here: all three elements are still written.
    EXPECT_EQ(makeSubnetText(0, 0, 0), "<BROADCASTADDRESS>0.0.0.0</BROADCASTADDRESS><IPNETMASK>0.0.0.0</IPNETMASK><IPPORT>0</IPPORT>");
}

TEST(SubnetTable, IteratesTargetsInAscendingOrderOneEntryPerTarget) {
    SubnetTable table;
    table.addSubnet(address(192, 168, 1, 255), address(255, 255, 255, 0), 5353);
    table.addSubnet(address(10, 1, 255, 255), address(255, 255, 0, 0), 5353);
    table.addSubnet(address(10, 1, 255, 255), address(255, 0, 0, 0), 5353);  // replaces
    // Three adds leave two entries, and the one added later comes first, because 0x0A01FFFF is
    // below 0xC0A801FF.
    EXPECT_EQ(table.targets(), (std::vector<std::uint32_t>{address(10, 1, 255, 255), address(192, 168, 1, 255)}));
    EXPECT_EQ(table.textOf(address(10, 1, 255, 255)), makeSubnetText(address(10, 1, 255, 255), address(255, 0, 0, 0), 5353));
    // Asking for a target that was not added gives empty text.
    EXPECT_EQ(table.textOf(address(1, 2, 3, 4)), "");
}

// The pairs must stand in ascending order of target, each target once, since they are compared
// with targets() element by element.
struct RemoteCase {
    const char* value;
    bool unicast;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> targetsAndMasks;
};

TEST(RemoteSubnets, EntriesBecomeTargets) {
    const std::uint32_t none = 0xFFFFFFFF;
    const RemoteCase cases[] = {
        {"192.168.5.0:255.255.255.0;", false, {{address(192, 168, 5, 255), address(255, 255, 255, 0)}}},
        {"192.168.5.7:255.255.255.255;", false, {{address(192, 168, 5, 7), none}}},
        {"192.168.5.7:;", false, {{address(192, 168, 5, 7), none}}},  // an empty mask reads as all ones
        {"192.168.5.7:255.255.255.0;", true, {{address(192, 168, 5, 7), address(255, 255, 255, 0)}}},
        {"10.0.0.0:255.0.0.0", false, {}},  // no final semicolon: nothing
        {"10.0.0.0:255.0.0.0;", false, {{address(10, 255, 255, 255), address(255, 0, 0, 0)}}},
        {"10.0.0.0:255.0.0.0;10.0.0.0:255.0.0.0;", false, {{address(10, 255, 255, 255), address(255, 0, 0, 0)}}},
        {"10.0.0.3:255.0.0.0;10.0.0.4:255.0.0.0;", true,
         {{address(10, 0, 0, 3), address(255, 0, 0, 0)}, {address(10, 0, 0, 4), address(255, 0, 0, 0)}}},
        {"10.1.2.3;", false, {{none, none}}},  // no colon: both parts empty
        {"bogus:255.255.0.0;", false, {{none, address(255, 255, 0, 0)}}},
        {"", false, {}},
        {";", false, {{none, none}}},
        {"192.168.5.0:255.255.255.0;trailing", false, {{address(192, 168, 5, 255), address(255, 255, 255, 0)}}},
    };
    for (const RemoteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " unicast=" << c.unicast);
        SubnetTable table;
        addRemoteSubnets(table, c.value, c.unicast);
        std::vector<std::uint32_t> expectedTargets;
        for (const auto& targetAndMask : c.targetsAndMasks) {
            expectedTargets.push_back(targetAndMask.first);
            // The port is not part of the entry string; 5353 is expected for remote entries
            // throughout.
            EXPECT_EQ(table.textOf(targetAndMask.first), makeSubnetText(targetAndMask.first, targetAndMask.second, 5353));
        }
        // Comparing the whole list also catches surplus entries, which the lookups above would
        // miss.
        EXPECT_EQ(table.targets(), expectedTargets);
    }
}

TEST(RemoteSubnets, EntryNamingALocalSubnetSharesItsKey) {
    SubnetTable table;
    table.addSubnet(address(192, 168, 1, 255), address(255, 255, 255, 0), 5353);
    const std::string local = table.textOf(address(192, 168, 1, 255));
    addRemoteSubnets(table, "192.168.1.0:255.255.255.0;", false);
    EXPECT_EQ(table.targets().size(), 1u);
    EXPECT_EQ(table.textOf(address(192, 168, 1, 255)), local);
}

}  // namespace
