#include "SearchProgress.h"

#include <algorithm>

#include "Errors.h"
#include "discovery/DiscoveryParameters.h"
#include "discovery/PassWindow.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/SubnetTable.h"

namespace {

std::string counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string twoDigits(std::uint64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// The pacing of a run, in the plug-in's window: every query waits for a turn of one pacer, and
// a pass's copy that is due goes before any first query not yet sent; a copy that cannot leave
// within half the time-out of its pass's first is dropped.
//
// A slow rate (fewer turns in half a time-out than the copies) sends the copies that fit, the
// rest are dropped, and each target takes its first and those copies in turn: `sends_` turns a
// target, exact. A faster rate sends every copy, and the copies come due in waves: the first
// queries of T / (2 x QUERIES) leave back to back (R x T / (2 x QUERIES) of them), their
// copies then take every turn until T / 2, and the next wave of first queries follows. The
// layout follows those waves; on average a target takes QUERIES / R, so a sweep of n hosts
// takes about n x QUERIES / R + T, and the layout is within a few turns of the plug-in's run on
// a clock whose waits end on time (later waits give up turns, which the plug-in's pacer does not
// make up; the live line then shows "past the expected"). Subnet-table targets are laid out at
// the average QUERIES / R apart, and the window of range hosts starts anew after each table
// target, as if the hosts before it had ended: with the rates a sweep uses, fewer than 65,536
// hosts are open at once anyway (R x T / QUERIES).
SearchProgress SearchProgress::ofDiscover(const std::string& parameters) {
    SearchProgress progress;
    const DiscoveryParameters run = readDiscoveryParameters(parameters);
    progress.timeoutMs_ = errors::searchTimeoutMs(parameters);
    // A refused SWEEP searches nothing: Discover answers at once.
    if (run.sweepRefused) return progress;

    SubnetTable table;
    addRemoteSubnets(table, run.remoteSubnets, run.unicast);
    std::vector<std::uint32_t> subnets = table.targets();
    std::sort(subnets.begin(), subnets.end());
    // A host of the ranges that is also a table target is searched once, as that target.
    std::uint64_t hosts = run.sweep.searchedCount();
    for (const std::uint32_t target : subnets) {
        std::uint32_t host = 0;
        std::uint32_t mask = 0;
        if (run.sweep.firstFrom(target, host, mask) && host == target && hosts > 0) --hosts;
    }
    progress.parallel_ = run.parallel;
    progress.rate_ = run.rate != 0 ? run.rate : (hosts > 0 ? kSweepRate : 0);
    const std::uint64_t queries = std::max<std::uint32_t>(run.queries, 1);
    progress.sends_ = queries;
    if (progress.rate_ != 0 && queries > 1) {
        // Turns within half a time-out after a target's first query, each one copy.
        const std::uint64_t copyTurns = progress.timeoutMs_ * progress.rate_ / 2000;
        progress.sends_ = std::min(queries, 1 + copyTurns);
        if (progress.sends_ == queries) progress.wave_ = progress.timeoutMs_ * progress.rate_ / (2000 * queries);
    }

    // The run's order: the range hosts below each table target (that target itself excluded),
    // then the target.
    std::vector<std::uint64_t> subnetFirsts;
    std::uint64_t from = 0;
    for (const std::uint32_t target : subnets) {
        std::uint64_t below = run.sweep.searchedBelow(target) - run.sweep.searchedBelow(from);
        progress.addRangeHosts(below);
        progress.addSubnetTarget(subnetFirsts);
        from = std::uint64_t{target} + 1;
    }
    progress.addRangeHosts(run.sweep.searchedCount() - run.sweep.searchedBelow(from));

    const std::uint64_t timeoutMicros = progress.timeoutMs_ * 1000;
    if (progress.targets_ > 0) progress.expectedMs_ = (progress.lastFirstMicros_ + timeoutMicros) / 1000;
    progress.unlistedFromMicros_ = progress.nextTurnMicros_;
    if (!subnetFirsts.empty()) {
        progress.unlistedFromMicros_ = std::max(progress.unlistedFromMicros_, subnetFirsts.back() + timeoutMicros);
    }
    progress.knowsTotal_ = !run.localSubnets;
    return progress;
}

std::uint64_t SearchProgress::pacedMicros(std::uint64_t index) const {
    if (rate_ == 0) return 0;
    if (wave_ > 0) return index / wave_ * timeoutMs_ * 500 + index % wave_ * 1000000 / rate_;
    return index * sends_ * 1000000 / rate_;
}

std::uint64_t SearchProgress::firstOffsetMicros(const Stretch& stretch, std::uint64_t index) const {
    const std::uint64_t paced = pacedMicros(index);
    if (index < stretch.window) return paced;
    // The window is full: the pass `window` places back must end first.
    return std::max(paced, index / stretch.window * timeoutMs_ * 1000 + pacedMicros(index % stretch.window));
}

void SearchProgress::addRangeHosts(std::uint64_t count) {
    if (count == 0) return;
    const Stretch stretch{nextTurnMicros_, count, PassWindow::kMostRangePasses};
    stretches_.push_back(stretch);
    lastFirstMicros_ = stretch.startMicros + firstOffsetMicros(stretch, count - 1);
    nextTurnMicros_ = stretch.startMicros + firstOffsetMicros(stretch, count);
    targets_ += count;
    hosts_ += count;
}

void SearchProgress::addSubnetTarget(std::vector<std::uint64_t>& subnetFirsts) {
    std::uint64_t first = nextTurnMicros_;
    // With PARALLEL passes open, the next waits for the one PARALLEL places back to end.
    if (subnetFirsts.size() >= parallel_) {
        first = std::max(first, subnetFirsts[subnetFirsts.size() - parallel_] + timeoutMs_ * 1000);
    }
    subnetFirsts.push_back(first);
    stretches_.push_back(Stretch{first, 1, 1});
    lastFirstMicros_ = first;
    nextTurnMicros_ = first + (rate_ == 0 ? 0 : sends_ * 1000000 / rate_);
    ++targets_;
}

std::uint64_t SearchProgress::askedBy(std::uint64_t elapsedMs) const {
    const std::uint64_t now = elapsedMs * 1000;
    std::uint64_t asked = 0;
    for (const Stretch& stretch : stretches_) {
        if (stretch.startMicros > now) return asked;
        // The first queries of a stretch leave in order: the count is the first index after now.
        std::uint64_t low = 1;  // index 0 has left
        std::uint64_t high = stretch.count;
        while (low < high) {
            const std::uint64_t middle = low + (high - low) / 2;
            if (stretch.startMicros + firstOffsetMicros(stretch, middle) <= now) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        asked += low;
    }
    // Without a total, the computer's own subnets: one a time-out for as long as the run lasts.
    if (!knowsTotal_ && parallel_ < 2 && now >= unlistedFromMicros_) {
        const std::uint64_t period =
            std::max(timeoutMs_ * 1000, rate_ == 0 ? std::uint64_t{0} : sends_ * 1000000 / rate_);
        asked += period == 0 ? 1 : (now - unlistedFromMicros_) / period + 1;
    }
    return asked;
}

std::string SearchProgress::text(const std::string& label, std::uint64_t elapsedMs) const {
    const std::string elapsed = liveText::duration(elapsedMs);
    const char* one = hosts_ == targets_ ? "host" : hosts_ == 0 ? "subnet" : "target";
    const char* many = hosts_ == targets_ ? "hosts" : hosts_ == 0 ? "subnets" : "targets";
    if (!knowsTotal_) {
        if (parallel_ >= 2) return label + ": subnets asked " + std::to_string(parallel_) + " at a time, " + elapsed;
        return label + ": " + counted(askedBy(elapsedMs), "subnet", "subnets") + " asked, " + elapsed;
    }
    const std::string expected = liveText::duration(expectedMs_);
    const bool past = elapsedMs > expectedMs_;
    if (targets_ <= 1) {
        if (targets_ == 0) return label + " " + elapsed;
        return label + " " + elapsed + (past ? ", past the expected " : " of about ") + expected;
    }
    if (past) {
        return label + ": all " + counted(targets_, one, many) + " asked, " + elapsed + ", past the expected " +
               expected;
    }
    return label + ": " + std::to_string(askedBy(elapsedMs)) + " of " + counted(targets_, one, many) + " asked, " +
           elapsed + " of about " + expected;
}

namespace liveText {

std::string duration(std::uint64_t milliseconds) {
    if (milliseconds < 60000) {
        const std::uint64_t tenths = milliseconds / 100;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    }
    const std::uint64_t seconds = milliseconds / 1000;
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + twoDigits(seconds % 60) + " s";
    return std::to_string(seconds / 3600) + " h " + twoDigits(seconds / 60 % 60) + " min";
}

LiveText plain(const std::string& label) {
    return [label](std::uint64_t elapsedMs) { return label + " " + duration(elapsedMs); };
}

LiveText search(const std::string& label, const std::string& parameters) {
    const SearchProgress progress = SearchProgress::ofDiscover(parameters);
    return [label, progress](std::uint64_t elapsedMs) { return progress.text(label, elapsedMs); };
}

LiveText configureWait(const std::string& mac, std::uint64_t timeoutMs) {
    return [mac, timeoutMs](std::uint64_t elapsedMs) {
        const std::uint64_t changed = timeoutMs;  // its own search for the adapter comes first
        const std::uint64_t searching = changed + kConfigureFirstPauseMs;
        const std::uint64_t round = kConfigureSearchPauseMs + timeoutMs;
        const std::uint64_t longest = searching + kConfigureSearches * round;
        const std::string head = "configuring " + mac + ": ";
        if (elapsedMs > longest) {
            return head + "still in the plug-in, " + duration(elapsedMs) + ", past the expected " + duration(longest);
        }
        std::string phase;
        if (elapsedMs < changed) {
            phase = "finding it and sending the change";
        } else if (elapsedMs < searching) {
            phase = "waiting for it to take its new settings";
        } else {
            const std::uint64_t search = std::min(kConfigureSearches, (elapsedMs - searching) / round + 1);
            phase = "looking for it at its new settings (search " + std::to_string(search) + " of " +
                    std::to_string(kConfigureSearches) + ")";
        }
        return head + phase + ", " + duration(elapsedMs) + " of at most about " + duration(longest);
    };
}

}  // namespace liveText
