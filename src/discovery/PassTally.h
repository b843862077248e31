#pragma once

#include <cstdint>

// What one pass kept of what reached its socket, and what it left out, by reason. Whatever is
// left out gave no record.
struct PassTally {
    std::uint64_t replies = 0;       // datagrams kept and read for records
    std::uint64_t records = 0;       // adapter ports the pass added to the found-adapter table
    std::uint64_t junk = 0;          // datagrams that held no answer for either service
    std::uint64_t overShare = 0;     // datagrams of a sender beyond its share of the pass's room
    std::uint64_t overBounds = 0;    // datagrams beyond the pass's bounds (count, bytes, shared budget)
    std::uint64_t overAdapters = 0;  // records of one sending address beyond its adapters' limit
};
