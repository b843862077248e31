#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "discovery/SearchTargets.h"
#include "discovery/SubnetTable.h"
#include "discovery/SweepRanges.h"

namespace {

constexpr std::uint32_t address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

constexpr std::uint32_t prefix(std::uint32_t bits) { return bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits); }

using Target = std::tuple<std::uint32_t, std::uint32_t, bool>;  // address, mask, from a range

std::vector<Target> streamOf(SearchTargets& targets) {
    std::vector<Target> stream;
    SearchTarget target;
    while (targets.next(target)) stream.emplace_back(target.address, target.mask, target.fromRange);
    return stream;
}

struct MergeCase {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> table;  // target, mask
    const char* sweep;
    std::vector<Target> stream;
    bool hasRanges;
};

TEST(SearchTargets, MergesTableTargetsAndRangeHostsInAscendingOrder) {
    const std::uint32_t lan = address(10, 1, 2, 255);  // a subnet's broadcast address as its target
    const std::uint32_t host = address(10, 1, 2, 5);   // a single host named by the caller
    const MergeCase cases[] = {
        {"nothing", {}, "", {}, false},
        {"the table alone", {{host, prefix(32)}, {lan, prefix(24)}}, "",
         {{host, prefix(32), false}, {lan, prefix(24), false}}, false},
        {"the ranges alone", {}, "10.1.2.0/30;10.1.3.9",
         {{address(10, 1, 2, 1), prefix(30), true},
          {address(10, 1, 2, 2), prefix(30), true},
          {address(10, 1, 3, 9), prefix(32), true}},
         true},
        {"a table target among the hosts is the table's entry", {{lan, prefix(24)}, {host, prefix(24)}}, "10.1.2.0/29",
         {{address(10, 1, 2, 1), prefix(29), true},
          {address(10, 1, 2, 2), prefix(29), true},
          {address(10, 1, 2, 3), prefix(29), true},
          {address(10, 1, 2, 4), prefix(29), true},
          {host, prefix(24), false},
          {address(10, 1, 2, 6), prefix(29), true},
          {lan, prefix(24), false}},
         true},
        {"table targets before and after", {{address(10, 1, 1, 255), prefix(24)}, {address(10, 1, 9, 9), prefix(32)}},
         "10.1.2.7-10.1.2.8",
         {{address(10, 1, 1, 255), prefix(24), false},
          {address(10, 1, 2, 7), prefix(28), true},
          {address(10, 1, 2, 8), prefix(28), true},
          {address(10, 1, 9, 9), prefix(32), false}},
         true},
        {"every host is a table target", {{host, prefix(32)}}, "10.1.2.5", {{host, prefix(32), false}}, false},
        {"exclusions leave table targets alone", {{address(10, 1, 2, 7), prefix(32)}}, "10.1.2.0/29;!10.1.2.0/29",
         {{address(10, 1, 2, 7), prefix(32), false}}, false},
        {"exclusions in the ranges", {}, "10.1.2.0/29;!10.1.2.2-10.1.2.5",
         {{address(10, 1, 2, 1), prefix(29), true}, {address(10, 1, 2, 6), prefix(29), true}}, true},
        {"the top of the address space", {{0xFFFFFFFFu, prefix(32)}}, "255.255.255.254/31",
         {{0xFFFFFFFEu, prefix(31), true}, {0xFFFFFFFFu, prefix(32), false}}, true},
        {"a range host at the top", {{0, prefix(32)}}, "255.255.255.255",
         {{0, prefix(32), false}, {0xFFFFFFFFu, prefix(32), true}}, true},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        SubnetTable table;
        for (const auto& entry : c.table) table.addSubnet(entry.first, entry.second, 5353);
        SweepRanges ranges;
        ASSERT_TRUE(ranges.parse(c.sweep));
        SearchTargets targets(table, ranges);
        EXPECT_EQ(targets.hasRanges(), c.hasRanges);
        EXPECT_EQ(streamOf(targets), c.stream);
        SearchTarget last{1, 2, true};
        EXPECT_FALSE(targets.next(last));  // and stays at its end
        EXPECT_FALSE(targets.next(last));
    }
}

TEST(SearchTargets, HandsOutEveryHostOfASixteenOnceBesideTheTable) {
    SubnetTable table;
    table.addSubnet(address(10, 7, 0, 0), prefix(32), 5353);   // the range's network address: not a host
    table.addSubnet(address(10, 7, 128, 9), prefix(16), 5353);  // one of its hosts
    table.addSubnet(address(10, 8, 0, 255), prefix(24), 5353);
    SweepRanges ranges;
    ASSERT_TRUE(ranges.parse("10.7.0.0/16"));
    SearchTargets targets(table, ranges);
    std::uint64_t fromRange = 0;
    std::uint64_t fromTable = 0;
    std::uint64_t previous = 0;
    bool first = true;
    SearchTarget target;
    while (targets.next(target)) {
        if (!first) {
            ASSERT_GT(target.address, previous);
        }
        first = false;
        previous = target.address;
        (target.fromRange ? fromRange : fromTable) += 1;
        if (target.fromRange) {
            ASSERT_EQ(target.mask, prefix(16));
        }
    }
    EXPECT_EQ(fromRange, 65534u - 1);
    EXPECT_EQ(fromTable, 3u);
    EXPECT_EQ(previous, address(10, 8, 0, 255));
}

TEST(SearchTargets, NameTheRangeOfEachHostAndNoneForTheTable) {
    SubnetTable table;
    table.addSubnet(address(10, 1, 2, 3), prefix(32), 5353);
    SweepRanges ranges;
    ASSERT_TRUE(ranges.parse("10.1.2.5;!10.1.2.9;10.1.2.0/29"));
    SearchTargets targets(table, ranges);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stream;  // address, range
    SearchTarget target;
    while (targets.next(target)) stream.emplace_back(target.address, target.range);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {address(10, 1, 2, 1), 3}, {address(10, 1, 2, 2), 3}, {address(10, 1, 2, 3), 0},  // the table's entry
        {address(10, 1, 2, 4), 3}, {address(10, 1, 2, 5), 1}, {address(10, 1, 2, 6), 3},
    };
    EXPECT_EQ(stream, expected);
}

TEST(SubnetTable, FindsTheEntryAtOrAboveAnAddress) {
    SubnetTable table;
    table.addSubnet(address(10, 1, 2, 255), prefix(24), 5353);
    table.addSubnet(address(10, 1, 3, 7), prefix(32), 5353);
    struct Row {
        std::uint64_t from;
        bool found;
        std::uint32_t target;
        std::uint32_t mask;
    };
    const Row rows[] = {
        {0, true, address(10, 1, 2, 255), prefix(24)},
        {address(10, 1, 2, 255), true, address(10, 1, 2, 255), prefix(24)},
        {address(10, 1, 2, 255) + 1u, true, address(10, 1, 3, 7), prefix(32)},
        {address(10, 1, 3, 8), false, 0, 0},
        {std::uint64_t{1} << 32, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from);
        std::uint32_t target = 11;
        std::uint32_t mask = 12;
        EXPECT_EQ(table.entryFrom(row.from, target, mask), row.found);
        EXPECT_EQ(target, row.found ? row.target : 11u);
        EXPECT_EQ(mask, row.found ? row.mask : 12u);
    }
}

}  // namespace
