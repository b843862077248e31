#include "discovery/PassWindow.h"

#include <algorithm>
#include <limits>

#include "discovery/OpenPass.h"
#include "discovery/PassOpener.h"
#include "os/MonotonicClock.h"

PassWindow::PassWindow(MonotonicClock& clock, PassOpener& opener, const Settings& settings)
    : clock_(clock),
      opener_(opener),
      settings_(settings),
      pacer_(clock, settings.rate),
      timeoutMicros_(std::uint64_t{settings.timeoutMs} * 1000),
      copySpacingMicros_(settings.queries < 2 ? 0 : timeoutMicros_ / (2 * std::uint64_t{settings.queries})),
      front_(0),
      subnetOpen_(0) {
    settings_.queries = std::max<std::uint32_t>(settings_.queries, 1);
    settings_.subnetPasses = std::max<std::uint32_t>(settings_.subnetPasses, 1);
    settings_.rangePasses = std::min(std::max<std::uint32_t>(settings_.rangePasses, 1), kMostRangePasses);
}

PassWindow::~PassWindow() = default;

void PassWindow::run(const std::function<bool(SearchTarget&)>& next) {
    SearchTarget pending;
    bool more = next(pending);
    while (more || !open_.empty()) {
        const std::uint64_t now = clock_.nowMicros();
        endPassesDueBy(now);
        if (!more && open_.empty()) break;
        const std::uint64_t turn = pacer_.nextTurnMicros();
        const bool firstMayOpen = more && hasRoom(pending);
        if (turn <= now) {
            if (sendDueCopy(now)) continue;
            if (firstMayOpen) {
                openPass(pending);
                more = next(pending);
                continue;
            }
        }
        // Nothing leaves now: wait for the front pass's end, the next turn for a first query that
        // may open, or the next copy's due time (at its turn).
        std::uint64_t wakeAt = std::numeric_limits<std::uint64_t>::max();
        if (!open_.empty()) wakeAt = open_.front().firstMicros + timeoutMicros_;
        if (firstMayOpen) wakeAt = std::min(wakeAt, turn);
        if (!copies_.empty()) wakeAt = std::min(wakeAt, std::max(turn, copies_.front().dueMicros));
        clock_.sleepUntil(wakeAt);
    }
    // Copies of passes that ended before they came due.
    for (const DueCopy& due : copies_) counts_.copiesDropped += settings_.queries - due.copy;
    copies_.clear();
}

bool PassWindow::hasRoom(const SearchTarget& target) const {
    if (target.fromRange) return open_.size() - subnetOpen_ < settings_.rangePasses;
    return subnetOpen_ < settings_.subnetPasses;
}

void PassWindow::openPass(const SearchTarget& target) {
    std::unique_ptr<OpenPass> pass = opener_.open(target);
    if (!pass) {
        ++counts_.leftOut;  // nothing sent: the turn stays for the next target
        return;
    }
    pass->sendQuery();
    pacer_.take();
    // The pass listens one time-out after its query has left.
    const std::uint64_t first = clock_.nowMicros();
    open_.push_back(Entry{std::move(pass), first, target.fromRange});
    if (!target.fromRange) ++subnetOpen_;
    ++counts_.opened;
    ++counts_.firstQueries;
    counts_.mostOpen = std::max<std::uint64_t>(counts_.mostOpen, open_.size());
    counts_.mostSubnetOpen = std::max(counts_.mostSubnetOpen, subnetOpen_);
    if (settings_.queries > 1) scheduleCopy(front_ + open_.size() - 1, 1);
}

void PassWindow::endPassesDueBy(std::uint64_t now) {
    // Every pass listens for the same time after its first query and the first queries left in
    // the run's order, so the passes that are over are always at the front.
    while (!open_.empty() && open_.front().firstMicros + timeoutMicros_ <= now) {
        Entry ended = std::move(open_.front());
        open_.pop_front();
        ++front_;
        if (!ended.fromRange) --subnetOpen_;
        ended.pass->finish();
    }
}

void PassWindow::scheduleCopy(std::uint64_t pass, std::uint32_t copy) {
    const Entry& entry = open_[static_cast<std::size_t>(pass - front_)];
    copies_.push_back(DueCopy{entry.firstMicros + copy * copySpacingMicros_, pass, copy});
    std::push_heap(copies_.begin(), copies_.end(), &PassWindow::later);
}

bool PassWindow::later(const DueCopy& a, const DueCopy& b) {
    return a.dueMicros != b.dueMicros ? a.dueMicros > b.dueMicros : a.pass > b.pass;
}

bool PassWindow::sendDueCopy(std::uint64_t now) {
    while (!copies_.empty() && copies_.front().dueMicros <= now) {
        const DueCopy due = copies_.front();
        std::pop_heap(copies_.begin(), copies_.end(), &PassWindow::later);
        copies_.pop_back();
        const std::uint32_t left = settings_.queries - due.copy;
        // A pass that has ended, or a copy that would leave after half the time-out: this copy
        // and the pass's later ones are dropped.
        if (due.pass < front_ ||
            now > open_[static_cast<std::size_t>(due.pass - front_)].firstMicros + timeoutMicros_ / 2) {
            counts_.copiesDropped += left;
            continue;
        }
        open_[static_cast<std::size_t>(due.pass - front_)].pass->sendQuery();
        pacer_.take();
        ++counts_.copies;
        if (due.copy + 1 < settings_.queries) scheduleCopy(due.pass, due.copy + 1);
        return true;
    }
    return false;
}
