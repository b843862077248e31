#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The most hosts that the ranges of one Discover may hold together (a /8), and of a text that
// RegisterRemoteSubnets stores (a /16): the service runs a stored search on its own schedule,
// holding the plug-in's lock for all of it.
constexpr std::uint64_t kMostSweepHosts = 16777216;
constexpr std::uint64_t kMostStoredSweepHosts = 65536;
// Queries a second of the passes of range hosts when the text has no RATE.
constexpr std::uint32_t kSweepRate = 2000;

// The hosts named by the value of a SWEEP element: entries separated by ";" (blanks around an
// entry and empty entries ignored), each one of
//   A.B.C.D/N or A.B.C.D:M.M.M.M   every host of the block (N 0 to 32, a contiguous mask): all
//                                  but its network and broadcast addresses, every address of a
//                                  /31 or /32; the records' mask is the block's
//   A.B.C.D-W.X.Y.Z[/N|:M.M.M.M]   every address from the first to the last, both included; the
//                                  records' mask as given, else that of the smallest block that
//                                  holds both
//   A.B.C.D                        one host, mask 255.255.255.255
//   !ENTRY                         addresses left out of every range of the value (for a block,
//                                  the whole block, its network and broadcast addresses too)
// Addresses are four decimal parts of 1 to 3 digits, each 0 to 255. A host that several ranges
// hold is one host, with the mask of the first of them in the value's order.
//
// What is kept is a list of disjoint blocks of hosts, each with its mask, the exclusions already
// cut out: its size follows the number of entries, never the number of hosts, and the host at
// or after an address is found by a binary search.
class SweepRanges {
public:
    // Reads a SWEEP value, replacing what was read before. False for a malformed entry; the
    // ranges are then empty.
    bool parse(const std::string& value);

    // True when no host is left to search (no range, or every host left out).
    bool empty() const { return blocks_.empty(); }
    // The hosts that the ranges hold together before the exclusions, each counted once.
    std::uint64_t hostCount() const { return hostCount_; }
    // The hosts searched: those of the ranges that no exclusion leaves out.
    std::uint64_t searchedCount() const { return searchedCount_; }

    // The lowest searched host at or above `from` (0 to 2^32, the last past every address) and
    // its records' mask. False when there is none; `host` and `mask` are then unchanged.
    bool firstFrom(std::uint64_t from, std::uint32_t& host, std::uint32_t& mask) const;
    // The same, and the range that holds the host: the place of its entry in the value, counted
    // from 1 over every entry (exclusions too), so that a report can name the entry as written.
    // `range` too is unchanged when there is no host.
    bool firstFrom(std::uint64_t from, std::uint32_t& host, std::uint32_t& mask, std::uint32_t& range) const;
    // The searched hosts below `address` (0 to 2^32), in O(blocks) without walking the hosts.
    std::uint64_t searchedBelow(std::uint64_t address) const;

private:
    struct Block {
        std::uint32_t first;
        std::uint32_t last;
        std::uint32_t mask;
        std::uint32_t range;  // the place of its entry, from 1
    };
    std::vector<Block> blocks_;  // ascending, disjoint
    std::uint64_t hostCount_ = 0;
    std::uint64_t searchedCount_ = 0;
};

// The SWEEP element of a parameter text read into `ranges` (empty without the element or with
// an empty one). False when its value is malformed or its ranges hold more than `mostHosts`
// hosts before the exclusions; `ranges` is then empty.
bool readSweep(const std::string& parameters, std::uint64_t mostHosts, SweepRanges& ranges);
