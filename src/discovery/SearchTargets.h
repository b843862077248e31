#pragma once

#include <cstdint>
#include <memory>

class SubnetTable;
class SweepRanges;

// One pass of a run: where its query goes and the netmask its records are read with (the
// records' SUBNETADDRESS is address AND mask, their BROADCASTADDRESS the address).
struct SearchTarget {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    // A host expanded from a SWEEP range: a light pass that shares the range's sockets. False
    // for an entry of the subnet table (a local or RemoteSubnets entry), which has a chain and a
    // socket of its own.
    bool fromRange = false;
    // For a host of a range: the place of the SWEEP entry that holds it, from 1 (see
    // SweepRanges::firstFrom); 0 for an entry of the subnet table.
    std::uint32_t range = 0;
};

// The passes of a run in ascending order of the address: the subnet table's targets merged with
// the hosts of the ranges, made one at a time as the run asks for them, so that a sweep's
// memory does not grow with its size. A host that is also a table target is searched once, as
// the table's entry. The table and the ranges must outlive the stream.
class SearchTargets {
public:
    SearchTargets(const SubnetTable& table, const SweepRanges& ranges);
    ~SearchTargets();

    // The next pass; false when every target has been handed out.
    bool next(SearchTarget& target);
    // True when at least one target comes from a range.
    bool hasRanges() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
