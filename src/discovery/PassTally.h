#pragma once

#include <cstdint>

// What one pass kept of what reached its socket, and what it left out, by reason (an agent's
// PassCounts, or a range pass's queue and adapter limit). Whatever is left out gave no record.
struct PassTally {
    std::uint64_t replies = 0;       // datagrams kept and read for records
    std::uint64_t records = 0;       // adapter ports the pass added to the found-adapter table
    std::uint64_t junk = 0;          // datagrams that held no answer for either service
    std::uint64_t refused = 0;       // not kept: the room was short and their sender had had its share
    std::uint64_t displaced = 0;     // kept at first, then given up for a sender that held less
    std::uint64_t overAdapters = 0;  // records of one sending address beyond its adapters' limit
};
