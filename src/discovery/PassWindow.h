#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "discovery/SearchTargets.h"
#include "discovery/SendPacer.h"

class MonotonicClock;
class OpenPass;
class PassOpener;

// The schedule of one discovery run: its passes open as a window over the targets, in target
// order. At most `subnetPasses` passes of the subnet table (which have sockets of their own) and
// `rangePasses` passes of range hosts are open at once; a new pass opens as soon as one ends and
// the pacer allows its query. Each pass listens one time-out after its own first query, so the
// passes end in the order they opened, and each stores its records as it ends: pass by pass in
// target order, as a run one after another stores them.
//
// Each pass sends its query `queries` times: copy k (from 1) is due k x T / (2 x queries) after
// its first, evenly within the first half of the time-out (RFC 6762, 5.2, repeats its queries
// for the same reason: a lost datagram then does not hide a host for a whole search). A copy
// leaves only while it can within T/2 of its pass's first query, so that its answers still have
// half of the time-out: a copy that is due goes before any first query not yet sent, and a copy
// that the pacing or a late wait would push beyond T/2 is dropped, never sent late. The last
// copy is due one spacing before T/2, room for a wait that ends a little late. RATE counts every
// query, copies included.
//
// With one pass at a time, one query and no rate, a run is the plain sequence of passes: open,
// send, wait one time-out, collect, the next.
class PassWindow {
public:
    struct Settings {
        std::uint32_t timeoutMs = 2000;
        std::uint32_t queries = 1;       // 1 to 8
        std::uint32_t rate = 0;          // queries a second over the run, copies included; 0 unpaced
        std::uint32_t subnetPasses = 1;  // 1 to 1,024
        std::uint32_t rangePasses = 65536;
    };
    // The most range passes a window holds at once.
    static constexpr std::uint32_t kMostRangePasses = 65536;

    // What a run did, for its tests and figures.
    struct Counts {
        std::uint64_t opened = 0;         // passes that opened
        std::uint64_t leftOut = 0;        // targets whose pass could not open
        std::uint64_t firstQueries = 0;
        std::uint64_t copies = 0;         // copies sent, each within T/2 of its first
        std::uint64_t copiesDropped = 0;  // copies that could not leave in time
        std::uint64_t mostOpen = 0;       // passes open at once, at the most
        std::uint64_t mostSubnetOpen = 0;
    };

    // The clock and the opener must outlive the window.
    PassWindow(MonotonicClock& clock, PassOpener& opener, const Settings& settings);
    // Passes still open (a run that an exception ended) are released without storing.
    ~PassWindow();
    PassWindow(const PassWindow&) = delete;
    PassWindow& operator=(const PassWindow&) = delete;

    // Runs a pass for every target that `next` hands out, in that order (ascending, as
    // SearchTargets gives them); returns once the last pass has ended and stored its records.
    // What a pass raises while it is opened, sent or finished leaves the run.
    void run(const std::function<bool(SearchTarget&)>& next);

    const Counts& counts() const { return counts_; }

private:
    struct Entry {
        std::unique_ptr<OpenPass> pass;
        std::uint64_t firstMicros;
        bool fromRange;
    };
    // The next copy of an open pass, known by the pass's place in the run's order.
    struct DueCopy {
        std::uint64_t dueMicros;
        std::uint64_t pass;
        std::uint32_t copy;
    };

    bool hasRoom(const SearchTarget& target) const;
    void openPass(const SearchTarget& target);
    void endPassesDueBy(std::uint64_t now);
    // Sends the first copy that is due and still on time, dropping those that are late; false
    // when none was sent.
    bool sendDueCopy(std::uint64_t now);
    void scheduleCopy(std::uint64_t pass, std::uint32_t copy);
    // The heap's order: the earliest due first, at one due time the pass that opened first.
    static bool later(const DueCopy& a, const DueCopy& b);

    MonotonicClock& clock_;
    PassOpener& opener_;
    Settings settings_;
    SendPacer pacer_;
    std::uint64_t timeoutMicros_;
    std::uint64_t copySpacingMicros_;
    // In the run's order; front_ is the place of the first of them.
    std::deque<Entry> open_;
    std::uint64_t front_;
    std::uint64_t subnetOpen_;
    // A min-heap on the due time (then the run's order): one entry per pass with a copy to go.
    std::vector<DueCopy> copies_;
    Counts counts_;
};
