#include <gtest/gtest.h>

#include "discovery/DiscoveryParameters.h"

namespace {

struct ParameterCase {
    const char* text;
    bool unicast;
    // False means the caller's own timeout stays in force, and then the timeout field carries no
    // promise.
    bool replacesTimeout;
    std::uint32_t timeout;
    bool localSubnets;
    const char* remoteSubnets;
};

// Switches are on only for exactly 1, so yes and a 1 behind a blank are both off. Empty text is a
// special case that turns the local subnets on; any other text has to ask for them. A timeout
// replaces the old one only when it reads as more than 0: 750ms gives 750, and 99999999999 is held
// at 2147483647.
TEST(DiscoveryParameters, ReadsTheSwitchesOfOneRun) {
    const ParameterCase cases[] = {
        {"", false, false, 0, true, ""},  // the empty text searches the local subnets
        {"<UNICAST>1</UNICAST>", true, false, 0, false, ""},  // no LocalSubnets element: none searched
        {"<UNICAST>yes</UNICAST><LocalSubnets>1</LocalSubnets>", false, false, 0, true, ""},
        {"<LocalSubnets>0</LocalSubnets>", false, false, 0, false, ""},
        {"<LocalSubnets> 1</LocalSubnets>", false, false, 0, false, ""},
        {"<TIMEOUT>5000</TIMEOUT>", false, true, 5000, false, ""},
        {"<TIMEOUT>0</TIMEOUT>", false, false, 0, false, ""},
        {"<TIMEOUT></TIMEOUT>", false, false, 0, false, ""},
        {"<TIMEOUT>soon</TIMEOUT>", false, false, 0, false, ""},
        {"<TIMEOUT>-100</TIMEOUT>", false, false, 0, false, ""},  // negative: unchanged
        {"<TIMEOUT>  750ms</TIMEOUT>", false, true, 750, false, ""},
        {"<TIMEOUT>+20</TIMEOUT>", false, true, 20, false, ""},
        {"<TIMEOUT>99999999999</TIMEOUT>", false, true, 2147483647, false, ""},
        {"<RemoteSubnets>10.0.0.0:255.0.0.0;</RemoteSubnets>", false, false, 0, false, "10.0.0.0:255.0.0.0;"},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.text);
        const DiscoveryParameters parameters = readDiscoveryParameters(c.text);
        EXPECT_EQ(parameters.unicast, c.unicast);
        EXPECT_EQ(parameters.replacesTimeout, c.replacesTimeout);
        // Compared only when it is replaced, so the zeros in the other rows are placeholders and
        // not expected values.
        if (c.replacesTimeout) {
            EXPECT_EQ(parameters.timeout, c.timeout);
        }
        EXPECT_EQ(parameters.localSubnets, c.localSubnets);
        EXPECT_EQ(parameters.remoteSubnets, c.remoteSubnets);
    }
}

// The value must be digits from end to end, so 4x gives 1 where a timeout would have read 4.
// Leading zeros are allowed, 064 being 64. A value too large for 64 bits must still end at 1,024
// and not wrap round to something small.
TEST(DiscoveryParameters, ParallelGivesTheGroupSize) {
    const struct {
        const char* text;
        std::uint32_t parallel;
    } cases[] = {
        {"", 1},                                  // absent: one pass after another
        {"<PARALLEL></PARALLEL>", 1},             // empty
        {"<PARALLEL>many</PARALLEL>", 1},         // not a number
        {"<PARALLEL>4x</PARALLEL>", 1},           // not a number either
        {"<PARALLEL> 4</PARALLEL>", 1},
        {"<PARALLEL>-4</PARALLEL>", 1},
        {"<PARALLEL>0</PARALLEL>", 1},
        {"<PARALLEL>1</PARALLEL>", 1},
        {"<PARALLEL>2</PARALLEL>", 2},
        {"<PARALLEL>16</PARALLEL>", 16},
        {"<PARALLEL>064</PARALLEL>", 64},
        {"<PARALLEL>65</PARALLEL>", 65},
        {"<PARALLEL>1024</PARALLEL>", 1024},
        {"<PARALLEL>1025</PARALLEL>", 1024},      // above 1,024 counts as 1,024
        {"<PARALLEL>99999999999999999999</PARALLEL>", 1024},
        {"<PARALLEL>8</PARALLEL><PARALLEL>2</PARALLEL>", 8},  // the first element counts
        {"<parallel>8</parallel>", 1},            // names are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readDiscoveryParameters(c.text).parallel, c.parallel);
    }
}

// QUERIES counts from 1 to 8, and anything else falls back to 1: 9 gives 1, not 8. RATE falls back
// to 0, the same value as when it is absent, so 2k and -5 cannot be told from no rate at all.
TEST(DiscoveryParameters, QueriesAndRate) {
    struct Case {
        const char* text;
        std::uint32_t queries;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {"", 1, 0},
        {"<QUERIES>3</QUERIES>", 3, 0},
        {"<QUERIES>8</QUERIES>", 8, 0},
        {"<QUERIES>9</QUERIES>", 1, 0},  // beyond 8 is no count at all, unlike PARALLEL
        {"<QUERIES>0</QUERIES>", 1, 0},
        {"<QUERIES> 2</QUERIES>", 1, 0},
        {"<QUERIES>99999999999999999999</QUERIES>", 1, 0},
        {"<RATE>2000</RATE>", 1, 2000},
        {"<RATE>0</RATE>", 1, 0},
        {"<RATE>-5</RATE>", 1, 0},
        {"<RATE>2k</RATE>", 1, 0},
        {"<QUERIES>2</QUERIES><RATE>500</RATE>", 2, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both fields are checked in every case, so an element that disturbed the other one would
        // be noticed.
        const DiscoveryParameters parameters = readDiscoveryParameters(c.text);
        EXPECT_EQ(parameters.queries, c.queries);
        EXPECT_EQ(parameters.rate, c.rate);
    }
}

// Blanks and a tab in front are skipped, one sign is accepted, and reading stops at the first
// character that is no digit: a tab followed by -7x gives -7, and 12 34 gives 12. Text without a
// leading number gives 0, so 0 does not tell a real zero from a failure. The smallest value is
// written as -2147483647 - 1 because 2147483648 itself does not fit in 32 signed bits.
TEST(DiscoveryParameters, DecimalFollowsAtoi) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42}, {"  42", 42}, {"\t-7x", -7}, {"x42", 0}, {"", 0}, {"-", 0}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"12 34", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(readDecimal(c.first), c.second);
    }
}

}  // namespace

namespace {

TEST(DiscoveryParameters, SweepIsReadWithinASlashEight) {
    const struct {
        const char* text;
        bool refused;
        std::uint64_t hosts;
    } cases[] = {
        {"", false, 0},
        {"<LocalSubnets>1</LocalSubnets>", false, 0},
        {"<SWEEP></SWEEP>", false, 0},
        {"<SWEEP>10.1.2.0/24;!10.1.2.7</SWEEP><RATE>100</RATE>", false, 253},
        {"<SWEEP>10.0.0.0/8</SWEEP>", false, 16777214},
        {"<SWEEP>10.0.0.0-10.255.255.255</SWEEP>", false, 16777216},
        {"<SWEEP>10.0.0.0/7</SWEEP>", true, 0},
        {"<SWEEP>0.0.0.0/1;!0.0.0.0/2</SWEEP>", true, 0},  // counted before the exclusions
        {"<SWEEP>10.1.2.0/24;10.1.2.x</SWEEP>", true, 0},
        {"<SWEEP>10.1.2.0/24</SWEEP><SWEEP>bogus</SWEEP>", false, 254},  // the first element counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DiscoveryParameters parameters = readDiscoveryParameters(c.text);
        EXPECT_EQ(parameters.sweepRefused, c.refused);
        EXPECT_EQ(parameters.sweep.searchedCount(), c.hosts);
    }
}

}  // namespace
