#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// When each query of a group of passes leaves. Every pass sends its query `queries` times:
// copy k (from 0) is due k x T / (2 x (queries - 1)) after the pass's first, so the last copy
// leaves at half the time-out and its answers still have half of it (RFC 6762, 5.2, repeats
// its queries for the same reason: a lost datagram then does not hide a host for a whole
// search). With a rate, sends are at least 1/rate s apart over the whole plan: the first
// copies leave in pass order, and copies fall between them as they come due.
// How the passes of a Discover send: QUERIES copies of each query, at most RATE a second (0:
// no pacing).
struct PassSending {
    std::uint32_t queries = 1;
    std::uint32_t rate = 0;
};

struct PlannedQuery {
    std::uint64_t dueMicros;  // after the plan's start
    std::uint32_t pass;       // position in the group
    std::uint32_t copy;       // 0 for the first query of the pass
};

// In the order they are to leave. Without a rate and with one query, every query is due at 0,
// in pass order, as a group without repeats always sent them.
std::vector<PlannedQuery> planQueries(std::size_t passes, std::uint32_t queries, std::uint32_t timeoutMs,
                                      std::uint32_t rate);
