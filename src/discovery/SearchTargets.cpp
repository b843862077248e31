#include "discovery/SearchTargets.h"

#include "discovery/SubnetTable.h"
#include "discovery/SweepRanges.h"

// Both sources answer "the first at or above" by a search of their own, so the stream keeps
// only the next address to ask about: nothing of it grows with the ranges or the table.
struct SearchTargets::State {
    const SubnetTable& table;
    const SweepRanges& ranges;
    std::uint64_t from;
    bool hasRanges;
};

namespace {

// True when some host of the ranges is not a target of the table: the table's targets that lie
// in the ranges are counted against the ranges' hosts, once, when the stream is made.
bool someHostOutsideTable(const SubnetTable& table, const SweepRanges& ranges) {
    if (ranges.empty()) return false;
    std::uint64_t shared = 0;
    std::uint32_t target = 0;
    std::uint32_t mask = 0;
    for (std::uint64_t from = 0; table.entryFrom(from, target, mask); from = std::uint64_t{target} + 1) {
        std::uint32_t host = 0;
        std::uint32_t hostMask = 0;
        if (ranges.firstFrom(target, host, hostMask) && host == target) ++shared;
    }
    return ranges.searchedCount() > shared;
}

}  // namespace

SearchTargets::SearchTargets(const SubnetTable& table, const SweepRanges& ranges)
    : state_(new State{table, ranges, 0, someHostOutsideTable(table, ranges)}) {}

SearchTargets::~SearchTargets() = default;

bool SearchTargets::next(SearchTarget& target) {
    State& state = *state_;
    std::uint32_t tableTarget = 0;
    std::uint32_t tableMask = 0;
    std::uint32_t host = 0;
    std::uint32_t hostMask = 0;
    std::uint32_t range = 0;
    const bool fromTable = state.table.entryFrom(state.from, tableTarget, tableMask);
    const bool fromRange = state.ranges.firstFrom(state.from, host, hostMask, range);
    if (!fromTable && !fromRange) {
        state.from = std::uint64_t{1} << 32;
        return false;
    }
    // A host that is also a table target is the table's entry.
    if (fromTable && (!fromRange || tableTarget <= host)) {
        target = SearchTarget{tableTarget, tableMask, false, 0};
    } else {
        target = SearchTarget{host, hostMask, true, range};
    }
    state.from = std::uint64_t{target.address} + 1;
    return true;
}

bool SearchTargets::hasRanges() const { return state_->hasRanges; }
