#pragma once

#include <cstdint>
#include <string>

#include "discovery/SweepRanges.h"

// The switches of one Discover call, read from its parameter text.
struct DiscoveryParameters {
    bool unicast = false;            // UNICAST is "1": remote entries are searched as single hosts
    bool replacesTimeout = false;    // TIMEOUT holds a positive number of milliseconds
    std::uint32_t timeout = 0;
    bool localSubnets = false;       // LocalSubnets is "1" (the empty text searches them too)
    std::string remoteSubnets;       // the RemoteSubnets value of the caller's own text
    // PARALLEL: how many passes run at once, 1 to kMaxParallel. Anything but a plain decimal
    // number of 2 or more (absent, empty, 0, 1, signs, spaces, other characters) gives 1: the
    // passes follow one another.
    std::uint32_t parallel = 1;
    // QUERIES: how often each pass sends its query, 1 to kMaxQueries; any other value counts as
    // 1 (read as PARALLEL is).
    std::uint32_t queries = 1;
    // RATE: the most queries a second over the whole run, a plain decimal number of 1 or more;
    // 0 (absent or anything else) sends without pacing.
    std::uint32_t rate = 0;
    // SWEEP: the hosts of its ranges are searched beside the subnet table's targets (empty
    // without the element or with an empty one: the run is today's).
    SweepRanges sweep;
    // SWEEP is malformed, or its ranges hold more than kMostSweepHosts (a /8) before the
    // exclusions: the run searches nothing and Discover answers 87.
    bool sweepRefused = false;
};

// A pass's time-out in milliseconds until a Discover's TIMEOUT replaces it.
constexpr std::uint32_t kDefaultDiscoveryTimeout = 2000;
constexpr std::uint32_t kMaxParallel = 1024;
constexpr std::uint32_t kMaxQueries = 8;

DiscoveryParameters readDiscoveryParameters(const std::string& text);

// The value of a TIMEOUT element read as the C library's atoi reads it: leading white space, a
// sign, then decimal digits up to the first other character; no digits give 0. Values beyond
// the signed 32-bit range saturate.
std::int32_t readDecimal(const std::string& text);
