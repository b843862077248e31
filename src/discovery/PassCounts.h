#pragma once

#include <cstddef>

// What one pass left out of what reached its socket, for a later report of the run. Whatever is
// counted here gave no record.
struct PassCounts {
    // Datagrams that held no TXT answer for either service: judged as they arrived and never kept.
    std::size_t junk = 0;
    // Replies not kept: the pass's room was short and their sender had had its share of it.
    std::size_t refused = 0;
    // Replies kept at first, then given up for a sender that held less.
    std::size_t displaced = 0;
    // Records not stored: those of a sender's adapters beyond the limit of one sending address.
    std::size_t overAdapterLimit = 0;
};
