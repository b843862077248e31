#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "discovery/SweepRanges.h"

namespace {

constexpr std::uint32_t address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

constexpr std::uint32_t prefix(std::uint32_t bits) { return bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits); }

using Hosts = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // host, mask

// Every searched host in ascending order, as a run asks for them.
Hosts hostsOf(const SweepRanges& ranges) {
    Hosts hosts;
    std::uint32_t host = 0;
    std::uint32_t mask = 0;
    for (std::uint64_t from = 0; ranges.firstFrom(from, host, mask); from = std::uint64_t{host} + 1) {
        hosts.emplace_back(host, mask);
    }
    return hosts;
}

// The hosts first..last of 10.1.2.x, all with one mask.
Hosts run(std::uint32_t first, std::uint32_t last, std::uint32_t mask) {
    Hosts hosts;
    for (std::uint32_t d = first; d <= last; ++d) hosts.emplace_back(address(10, 1, 2, d), mask);
    return hosts;
}

Hosts operator+(Hosts a, const Hosts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ParseCase {
    const char* value;
    std::uint64_t hostCount;  // before the exclusions
    Hosts hosts;              // searched, ascending
};

TEST(SweepRanges, ReadsEveryFormOfEntry) {
    const ParseCase cases[] = {
        {"", 0, {}},
        {" ; ;;\t", 0, {}},  // empty entries and blanks alone name nothing
        // A block: every host but its network and broadcast addresses, with the block's mask.
        {"10.1.2.0/30", 2, run(1, 2, prefix(30))},
        {"10.1.2.7/30", 2, run(5, 6, prefix(30))},  // the block that holds the address
        {"10.1.2.0:255.255.255.252", 2, run(1, 2, prefix(30))},
        {"10.1.2.6/31", 2, run(6, 7, prefix(31))},  // both addresses of a /31 are hosts
        {"10.1.2.6:255.255.255.254", 2, run(6, 7, prefix(31))},
        {"10.1.2.9/32", 1, run(9, 9, prefix(32))},
        {"10.1.2.9", 1, run(9, 9, prefix(32))},
        {"010.001.002.009", 1, run(9, 9, prefix(32))},  // leading zeros are decimal
        // First to last, both included; the mask of the smallest block that holds both.
        {"10.1.2.3-10.1.2.5", 3, run(3, 5, prefix(29))},
        {"10.1.2.4-10.1.2.7", 4, run(4, 7, prefix(30))},
        {"10.1.2.3-10.1.2.3", 1, run(3, 3, prefix(32))},
        {"10.1.2.0-10.1.2.255", 256, run(0, 255, prefix(24))},  // network and broadcast too
        {"10.1.2.3-10.1.2.5/24", 3, run(3, 5, prefix(24))},
        {"10.1.2.3-10.1.2.5:255.255.0.0", 3, run(3, 5, prefix(16))},
        {"10.1.1.254-10.1.2.1", 4,
         Hosts{{address(10, 1, 1, 254), prefix(22)}, {address(10, 1, 1, 255), prefix(22)}} + run(0, 1, prefix(22))},
        // Blanks around entries, a trailing ";".
        {" 10.1.2.1 ;\t10.1.2.3\t; ", 2, run(1, 1, prefix(32)) + run(3, 3, prefix(32))},
        // Text order does not matter for the order of the hosts.
        {"10.1.2.8;10.1.2.1", 2, run(1, 1, prefix(32)) + run(8, 8, prefix(32))},
        // Overlaps: a host once, with the mask of the first range that holds it.
        {"10.1.2.0/29;10.1.2.4-10.1.2.9", 9, run(1, 6, prefix(29)) + run(7, 9, prefix(28))},
        {"10.1.2.4-10.1.2.9;10.1.2.0/29", 9, run(1, 3, prefix(29)) + run(4, 9, prefix(28))},
        {"10.1.2.5;10.1.2.0/29", 6, run(1, 4, prefix(29)) + run(5, 5, prefix(32)) + run(6, 6, prefix(29))},
        {"10.1.2.0/29;10.1.2.0/29", 6, run(1, 6, prefix(29))},
        {"10.1.2.2-10.1.2.3;10.1.2.6-10.1.2.7;10.1.2.0-10.1.2.9/24", 10,
         run(0, 1, prefix(24)) + run(2, 3, prefix(31)) + run(4, 5, prefix(24)) + run(6, 7, prefix(31)) +
             run(8, 9, prefix(24))},
        {"10.1.2.4-10.1.2.5;10.1.2.6-10.1.2.7/24", 4, run(4, 5, prefix(31)) + run(6, 7, prefix(24))},  // touching
        // Exclusions leave addresses out of every range, wherever they stand.
        {"10.1.2.0/28;!10.1.2.7", 14, run(1, 6, prefix(28)) + run(8, 14, prefix(28))},
        {"!10.1.2.7;10.1.2.0/28", 14, run(1, 6, prefix(28)) + run(8, 14, prefix(28))},
        {"10.1.2.0/28;!10.1.2.4/30", 14, run(1, 3, prefix(28)) + run(8, 14, prefix(28))},  // the whole block
        {"10.1.2.0-10.1.2.15;!10.1.2.0/30", 16, run(4, 15, prefix(28))},  // network address too
        {"10.1.2.0/29;!10.1.2.2-10.1.2.3/8", 6, run(1, 1, prefix(29)) + run(4, 6, prefix(29))},
        {"10.1.2.0/29;!10.1.2.0/29", 6, {}},
        {"10.1.2.0/28;!10.1.2.2-10.1.2.5;!10.1.2.4-10.1.2.8;!10.1.2.9", 14, run(1, 1, prefix(28)) + run(10, 14, prefix(28))},
        {"10.1.2.0/28;!10.1.2.2;!10.1.2.3", 14, run(1, 1, prefix(28)) + run(4, 14, prefix(28))},
        {"10.1.2.1-10.1.2.3;10.1.2.7-10.1.2.9;!10.1.2.2-10.1.2.8", 6, run(1, 1, prefix(30)) + run(9, 9, prefix(28))},
        {"!10.1.2.3", 0, {}},
        // The ends of the address space.
        {"255.255.255.254/31", 2, {{0xFFFFFFFEu, prefix(31)}, {0xFFFFFFFFu, prefix(31)}}},
        {"255.255.255.253-255.255.255.255;!255.255.255.254", 3, {{0xFFFFFFFDu, prefix(30)}, {0xFFFFFFFFu, prefix(30)}}},
        {"0.0.0.0-0.0.0.2", 3, {{0, prefix(30)}, {1, prefix(30)}, {2, prefix(30)}}},
        {"0.0.0.0/31;255.255.255.255", 3, {{0, prefix(31)}, {1, prefix(31)}, {0xFFFFFFFFu, prefix(32)}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.value);
        SweepRanges ranges;
        ASSERT_TRUE(ranges.parse(c.value));
        EXPECT_EQ(ranges.hostCount(), c.hostCount);
        EXPECT_EQ(ranges.searchedCount(), c.hosts.size());
        EXPECT_EQ(ranges.empty(), c.hosts.empty());
        EXPECT_EQ(hostsOf(ranges), c.hosts);
    }
}

TEST(SweepRanges, RefusesMalformedEntriesAndKeepsNothing) {
    const char* const refused[] = {
        "10.1.2",
        "10.1.2.3.4",
        "10.1.2.256",
        "10.1.2.1234",
        "10.1..3",
        ".10.1.2.3",
        "0x0a.1.2.3",
        "10.1.2.-3",
        "10.1.2.0/33",
        "10.1.2.0/",
        "10.1.2.0/024",
        "10.1.2.0/+8",
        "10.1.2.0/24/24",
        "10.1.2.0/24x",
        "10.1.2.0:255.0.255.0",  // not contiguous
        "10.1.2.0:255.255.255",
        "10.1.2.0:24",
        "10.1.2.9-10.1.2.3",  // last before first
        "10.1.2.3-",
        "10.1.2.3--10.1.2.4",
        "10.1.2.3-10.1.2.4/",
        "10.1.2.3-10.1.2.4/33",
        "10.1.2.3-10.1.2.4-10.1.2.5",
        "-10.1.2.3",
        "!",
        "! 10.1.2.3",
        "!!10.1.2.3",
        "10.1.2.3 /24",
        "10.1.2.0/24 10.1.3.0/24",
        "10.1.2.3,10.1.2.4",
        "printer7.example",
        "10.1.2.3;bogus",  // one wrong entry refuses the value
        "bogus;10.1.2.3",
        "10.1.2.0/24;!10.1.2.300",
    };
    for (const char* value : refused) {
        SCOPED_TRACE(value);
        SweepRanges ranges;
        ASSERT_TRUE(ranges.parse("10.9.9.0/24"));
        EXPECT_FALSE(ranges.parse(value));
        EXPECT_TRUE(ranges.empty());
        EXPECT_EQ(ranges.hostCount(), 0u);
        EXPECT_EQ(ranges.searchedCount(), 0u);
        std::uint32_t host = 7;
        std::uint32_t mask = 9;
        EXPECT_FALSE(ranges.firstFrom(0, host, mask));
        EXPECT_EQ(host, 7u);  // untouched when there is none
        EXPECT_EQ(mask, 9u);
    }
}

// The place of the entry that holds each host, as a report names its range.
TEST(SweepRanges, NamesTheEntryThatHoldsEachHost) {
    using Places = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // the last part of 10.1.2.x, place
    struct PlaceCase {
        const char* value;
        Places places;
    };
    const PlaceCase cases[] = {
        {"10.1.2.1;10.1.2.3", {{1, 1}, {3, 2}}},
        {" ; 10.1.2.3 ;; 10.1.2.1", {{1, 2}, {3, 1}}},  // empty entries have no place
        {"!10.1.2.2;10.1.2.0/30", {{1, 2}}},             // an exclusion has one
        // A host of several ranges belongs to the first of them.
        {"10.1.2.0/29;10.1.2.4-10.1.2.9", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}}},
        {"10.1.2.4-10.1.2.9;10.1.2.0/29", {{1, 2}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
        // An exclusion that cuts a range in two leaves both parts to it.
        {"10.1.2.0/29;!10.1.2.3-10.1.2.4", {{1, 1}, {2, 1}, {5, 1}, {6, 1}}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.value);
        SweepRanges ranges;
        ASSERT_TRUE(ranges.parse(c.value));
        Places places;
        std::uint32_t host = 0;
        std::uint32_t mask = 0;
        std::uint32_t range = 0;
        for (std::uint64_t from = 0; ranges.firstFrom(from, host, mask, range); from = std::uint64_t{host} + 1) {
            places.emplace_back(host - address(10, 1, 2, 0), range);
        }
        EXPECT_EQ(places, c.places);
    }
}

struct LargeCase {
    const char* value;
    std::uint64_t hostCount;
    std::uint64_t searchedCount;
    std::uint64_t from;  // the first searched host at or above this address:
    bool found;
    std::uint32_t host;
    std::uint32_t mask;
};

// Blocks of any size cost their entries, not their hosts: counts and look-ups over the whole
// address space.
TEST(SweepRanges, CountsAndFindsHostsOfLargeRanges) {
    const std::uint32_t eight = prefix(8);
    const LargeCase cases[] = {
        {"10.0.0.0/8", 16777214, 16777214, 0, true, address(10, 0, 0, 1), eight},
        {"10.0.0.0/8", 16777214, 16777214, address(10, 255, 255, 254), true, address(10, 255, 255, 254), eight},
        {"10.0.0.0/8", 16777214, 16777214, address(10, 255, 255, 255), false, 0, 0},
        {"10.0.0.0-10.255.255.255", 16777216, 16777216, address(10, 255, 255, 255), true, address(10, 255, 255, 255), eight},
        {"0.0.0.0/0", 4294967294u, 4294967294u, 0, true, 1, 0},
        {"0.0.0.0:0.0.0.0", 4294967294u, 4294967294u, 0xFFFFFFFEu, true, 0xFFFFFFFEu, 0},
        {"0.0.0.0-255.255.255.255", 4294967296u, 4294967296u, 0xFFFFFFFFu, true, 0xFFFFFFFFu, 0},
        {"0.0.0.0-255.255.255.255", 4294967296u, 4294967296u, std::uint64_t{1} << 32, false, 0, 0},
        {"10.0.0.0/8;!10.0.0.0/9", 16777214, 8388607, 0, true, address(10, 128, 0, 0), eight},
        {"0.0.0.0/0;!0.0.0.0/1;!128.0.0.0/2;!192.0.0.0/3", 4294967294u, 536870911, 0, true, address(224, 0, 0, 0), 0},
        {"0.0.0.0/1;128.0.0.0/1", 4294967292u, 4294967292u, address(127, 255, 255, 255), true, address(128, 0, 0, 1),
         prefix(1)},
        {"10.0.0.0/8;10.0.0.0/8;10.1.0.0/16", 16777214, 16777214, address(10, 1, 0, 0), true, address(10, 1, 0, 0), eight},
    };
    for (const LargeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from " << c.from);
        SweepRanges ranges;
        ASSERT_TRUE(ranges.parse(c.value));
        EXPECT_EQ(ranges.hostCount(), c.hostCount);
        EXPECT_EQ(ranges.searchedCount(), c.searchedCount);
        std::uint32_t host = 0;
        std::uint32_t mask = 0;
        EXPECT_EQ(ranges.firstFrom(c.from, host, mask), c.found);
        if (c.found) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(mask, c.mask);
        }
    }
}

TEST(SweepRanges, SkipsExcludedBlocksWithoutWalkingTheirHosts) {
    // A /8 with every other /24 left out: 32,768 exclusions. Each look-up from an excluded block
    // lands on the next kept one.
    std::string value = "10.0.0.0/8";
    for (std::uint32_t block = 0; block < 65536; block += 2) {
        value += ";!10." + std::to_string(block >> 8) + "." + std::to_string(block & 0xFF) + ".0/24";
    }
    SweepRanges ranges;
    ASSERT_TRUE(ranges.parse(value));
    EXPECT_EQ(ranges.hostCount(), 16777214u);
    EXPECT_EQ(ranges.searchedCount(), 32768u * 256 - 1);  // the /8's broadcast address is no host
    const std::pair<std::uint32_t, std::uint32_t> rows[] = {
        {address(10, 0, 0, 0), address(10, 0, 1, 0)},
        {address(10, 0, 1, 77), address(10, 0, 1, 77)},
        {address(10, 0, 1, 255), address(10, 0, 1, 255)},
        {address(10, 0, 2, 0), address(10, 0, 3, 0)},
        {address(10, 200, 100, 9), address(10, 200, 101, 0)},
        {address(10, 255, 254, 255), address(10, 255, 255, 0)},
        {address(10, 255, 255, 254), address(10, 255, 255, 254)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        std::uint32_t host = 0;
        std::uint32_t mask = 0;
        ASSERT_TRUE(ranges.firstFrom(row.first, host, mask));
        EXPECT_EQ(host, row.second);
        EXPECT_EQ(mask, prefix(8));
    }
    std::uint32_t host = 0;
    std::uint32_t mask = 0;
    EXPECT_FALSE(ranges.firstFrom(address(10, 255, 255, 255), host, mask));
}

struct LimitCase {
    const char* text;
    std::uint64_t mostHosts;
    bool accepted;
    std::uint64_t searchedCount;
};

TEST(SweepRanges, ReadsTheElementOfAParameterTextWithinALimit) {
    const LimitCase cases[] = {
        {"", kMostSweepHosts, true, 0},
        {"<LocalSubnets>1</LocalSubnets>", kMostSweepHosts, true, 0},
        {"<SWEEP></SWEEP>", kMostSweepHosts, true, 0},
        {"<sweep>bogus</sweep>", kMostSweepHosts, true, 0},  // names are case-sensitive
        {"<SWEEP>10.1.2.0/30</SWEEP><TIMEOUT>500</TIMEOUT>", kMostSweepHosts, true, 2},
        {"<SWEEP>10.1.2.0/30", kMostSweepHosts, true, 0},  // no closing tag: no element
        {"<SWEEP>10.1.2.0/33</SWEEP>", kMostSweepHosts, false, 0},
        {"<SWEEP>10.0.0.0/8</SWEEP>", kMostSweepHosts, true, 16777214},
        {"<SWEEP>10.0.0.0-10.255.255.255</SWEEP>", kMostSweepHosts, true, 16777216},
        {"<SWEEP>10.0.0.0-11.0.0.0</SWEEP>", kMostSweepHosts, false, 0},
        {"<SWEEP>10.0.0.0/8;11.0.0.0/30</SWEEP>", kMostSweepHosts, true, 16777216},
        {"<SWEEP>10.0.0.0/8;11.0.0.0/29</SWEEP>", kMostSweepHosts, false, 0},
        {"<SWEEP>10.0.0.0/8;10.0.0.0/8;10.7.0.0/16</SWEEP>", kMostSweepHosts, true, 16777214},  // each host once
        {"<SWEEP>0.0.0.0/1</SWEEP>", kMostSweepHosts, false, 0},
        {"<SWEEP>0.0.0.0/0</SWEEP>", kMostSweepHosts, false, 0},
        // Counted before the exclusions.
        {"<SWEEP>0.0.0.0/7;!0.0.0.0/8</SWEEP>", kMostSweepHosts, false, 0},
        {"<SWEEP>10.1.0.0/16</SWEEP>", kMostStoredSweepHosts, true, 65534},
        {"<SWEEP>10.1.0.0-10.1.255.255</SWEEP>", kMostStoredSweepHosts, true, 65536},
        {"<SWEEP>10.1.0.0-10.2.0.0</SWEEP>", kMostStoredSweepHosts, false, 0},
        {"<SWEEP>10.1.0.0/15;!10.0.0.0/8</SWEEP>", kMostStoredSweepHosts, false, 0},
        {"<SWEEP>10.1.0.0/16;10.2.0.0/31</SWEEP>", kMostStoredSweepHosts, true, 65536},
        {"<SWEEP>10.1.0.0/16;10.2.0.0/31;10.3.0.0</SWEEP>", kMostStoredSweepHosts, false, 0},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " within " << c.mostHosts);
        SweepRanges ranges;
        ASSERT_TRUE(ranges.parse("10.9.9.0/24"));  // replaced, whatever the outcome
        EXPECT_EQ(readSweep(c.text, c.mostHosts, ranges), c.accepted);
        EXPECT_EQ(ranges.searchedCount(), c.searchedCount);
    }
}

// The straightforward reading of a value, host by host, for small ranges: the oracle that the
// blocks are compared with.
struct OracleEntry {
    enum Kind { Block, DottedBlock, Host, Range, RangeWithPrefix } kind;
    bool excluded;
    std::uint32_t first;
    std::uint32_t second;  // the prefix of a block, or the last address of a range
    std::uint32_t bits;    // the prefix after a range
};

std::string dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 0xFF) + "." + std::to_string(a >> 8 & 0xFF) + "." +
           std::to_string(a & 0xFF);
}

std::string textOf(const OracleEntry& e) {
    std::string text = e.excluded ? "!" : "";
    switch (e.kind) {
        case OracleEntry::Block: return text + dotted(e.first) + "/" + std::to_string(e.second);
        case OracleEntry::DottedBlock: return text + dotted(e.first) + ":" + dotted(prefix(e.second));
        case OracleEntry::Host: return text + dotted(e.first);
        case OracleEntry::Range: return text + dotted(e.first) + "-" + dotted(e.second);
        case OracleEntry::RangeWithPrefix:
            return text + dotted(e.first) + "-" + dotted(e.second) + "/" + std::to_string(e.bits);
    }
    return text;
}

std::map<std::uint32_t, std::uint32_t> oracleHosts(const std::vector<OracleEntry>& entries) {
    std::map<std::uint32_t, std::uint32_t> hosts;
    std::vector<std::uint32_t> left;
    for (const OracleEntry& e : entries) {
        std::vector<std::uint32_t> addresses;
        std::uint32_t mask = 0;
        if (e.kind == OracleEntry::Block || e.kind == OracleEntry::DottedBlock) {
            mask = prefix(e.second);
            const std::uint32_t network = e.first & mask;
            for (std::uint64_t a = network; a <= (network | ~mask); ++a) {
                const bool edge = a == network || a == (network | ~mask);
                if (e.excluded || e.second >= 31 || !edge) addresses.push_back(static_cast<std::uint32_t>(a));
            }
        } else if (e.kind == OracleEntry::Host) {
            mask = prefix(32);
            addresses.push_back(e.first);
        } else {
            std::uint32_t bits = 32;
            while (bits > 0 && (e.first & prefix(bits)) != (e.second & prefix(bits))) --bits;
            mask = e.kind == OracleEntry::Range ? prefix(bits) : prefix(e.bits);
            for (std::uint64_t a = e.first; a <= e.second; ++a) addresses.push_back(static_cast<std::uint32_t>(a));
        }
        for (const std::uint32_t a : addresses) {
            if (e.excluded) {
                left.push_back(a);
            } else {
                hosts.emplace(a, mask);  // the first range that holds a host gives its mask
            }
        }
    }
    for (const std::uint32_t a : left) hosts.erase(a);
    return hosts;
}

TEST(SweepRanges, AgreesWithReadingEveryHostOfRandomValues) {
    std::mt19937 random(20261224);
    const std::uint32_t base = address(10, 1, 0, 0);  // every entry within 10.1.0.0/23
    auto any = [&](std::uint32_t below) { return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random); };
    for (int round = 0; round < 2000; ++round) {
        std::vector<OracleEntry> entries;
        const std::uint32_t count = 1 + any(8);
        for (std::uint32_t n = 0; n < count; ++n) {
            OracleEntry e{static_cast<OracleEntry::Kind>(any(5)), any(3) == 0, base + any(512), 0, 0};
            if (e.kind == OracleEntry::Block || e.kind == OracleEntry::DottedBlock) e.second = 23 + any(10);
            if (e.kind == OracleEntry::Range || e.kind == OracleEntry::RangeWithPrefix) {
                e.second = std::min(base + 511, e.first + any(80));
                e.bits = any(33);
            }
            entries.push_back(e);
        }
        std::string value;
        for (const OracleEntry& e : entries) value += textOf(e) + ";";
        SCOPED_TRACE(value);
        SweepRanges ranges;
        ASSERT_TRUE(ranges.parse(value));
        const std::map<std::uint32_t, std::uint32_t> expected = oracleHosts(entries);
        const Hosts hosts = hostsOf(ranges);
        ASSERT_EQ(hosts, Hosts(expected.begin(), expected.end()));
        EXPECT_EQ(ranges.searchedCount(), expected.size());
        // Below the first host, within the span, at a host and past every host.
        for (const std::uint64_t below : {std::uint64_t{base}, std::uint64_t{base} + any(512), std::uint64_t{base} + any(512),
                                          expected.empty() ? std::uint64_t{base} : std::uint64_t{expected.begin()->first},
                                          std::uint64_t{1} << 32}) {
            std::uint64_t searched = 0;
            for (const auto& [host, mask] : expected) searched += host < below ? 1 : 0;
            EXPECT_EQ(ranges.searchedBelow(below), searched) << below;
        }
        std::vector<OracleEntry> kept;
        for (const OracleEntry& e : entries) {
            if (!e.excluded) kept.push_back(e);
        }
        EXPECT_EQ(ranges.hostCount(), oracleHosts(kept).size());
    }
}

}  // namespace
