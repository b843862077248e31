#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "discovery/FoundAdapterTable.h"

// How many adapters one sending address may add to a pass. A host that sees the query can
// answer with any number of made-up adapters from its one address, each with a MACUAA of its
// own; real adapters answer from their own addresses, and the few that share one (several out
// of the box on a vendor's default address) stay far below the limit. Senders are never
// refused for their address itself: an adapter that needs configuring often answers from a
// foreign, default or 0.0.0.0 address, and a pass to 255.255.255.255 has no subnet to judge by.
//
// Each look-up costs O(log n) in the senders and the adapters held; what is remembered is
// bounded by the limit per sender and by the most records a run can store.
class SenderAdapterLimit {
public:
    static constexpr std::size_t kAdaptersPerSender = 64;
    // The most adapters remembered for one pass in all: as many as the found-adapter table of
    // a run holds records, which no pass can add more new adapters to anyway.
    static constexpr std::size_t kMaxAdapters = FoundAdapterTable::kMaxRecords;

    explicit SenderAdapterLimit(std::size_t perSender = kAdaptersPerSender, std::size_t total = kMaxAdapters);

    // True when a record of the adapter with this MACUAA value (as the record key reads it; an
    // empty value is an adapter too) from this sender may be stored: the sender has named the
    // adapter before, or it has named fewer than the limit so far (the adapter then counts as
    // one of its own). False, and counted, otherwise.
    bool admits(std::uint32_t sender, std::string_view macuaa);
    // The records that admits refused.
    std::size_t refused() const { return refused_; }

private:
    std::size_t perSender_;
    std::size_t total_;
    std::size_t remembered_;
    std::size_t refused_;
    std::map<std::uint32_t, std::set<std::string, std::less<>>> adapters_;
};
