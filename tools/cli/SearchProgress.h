#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform.h"

// How far a Discover has come, told from its parameter text and the time it has run: cvnt
// cannot see into the call, so it lays out the run as the plug-in schedules it and reads the
// position off the clock. The text is read by the plug-in's own readers (its parameters, its
// subnet table, its SWEEP ranges and its query plan), so that the layout follows the rules the
// search itself follows.
//
// The plug-in runs its passes in groups: the table's targets (RemoteSubnets, the computer's
// own subnets) one by one, or PARALLEL at a time; the hosts of SWEEP 1,024 at a time. A group's
// first queries leave as the query plan lets them (one gap of RATE apart), and the group ends
// one time-out after its last first query; the groups follow one another. Where table targets
// and range hosts lie between one another, the plug-in splits a group of hosts at each table
// target: that costs up to one time-out a split, which the layout leaves out.
class SearchProgress {
public:
    // The layout of a Discover of `parameters` (as cvnt hands it over).
    static SearchProgress ofDiscover(const std::string& parameters);

    // Whether the run's targets are all known: not when it searches the computer's own
    // subnets, which only the plug-in lists.
    bool knowsTotal() const { return knowsTotal_; }
    // The targets of the run that cvnt can count (all of them when knowsTotal()).
    std::uint64_t targets() const { return targets_; }
    // The expected length of the run; meaningful when knowsTotal().
    std::uint64_t expectedMs() const { return expectedMs_; }
    // The targets whose passes have started after `elapsedMs` by the layout (at most targets()
    // when knowsTotal()).
    std::uint64_t askedBy(std::uint64_t elapsedMs) const;

    // The live line: `label`, then how many targets were asked of how many and the elapsed
    // time of the expected; a run of one target (or none) shows the times only; a run past its
    // expected end says so. A run without a total shows the subnets asked when its passes
    // follow one another (each takes one time-out), else only that they are asked PARALLEL at
    // a time, and the elapsed time.
    std::string text(const std::string& label, std::uint64_t elapsedMs) const;

private:
    // `groups` groups of `size` targets each, one after another.
    struct Stage {
        std::uint64_t groups;
        std::uint64_t size;
        std::uint64_t firstsSpanMs;  // from the group's first query to its last first query
        std::uint64_t groupMs;       // the whole group: firstsSpanMs plus the time-out
    };

    void addStage(std::uint64_t targets, std::uint64_t groupSize, std::uint32_t queries, std::uint32_t rate);

    std::vector<Stage> stages_;
    bool knowsTotal_ = true;
    std::uint64_t timeoutMs_ = 0;
    std::uint64_t targets_ = 0;
    std::uint64_t hosts_ = 0;    // of targets_, the range hosts
    std::uint64_t expectedMs_ = 0;
    std::uint64_t parallel_ = 1;  // PARALLEL as the plug-in reads it
};

namespace liveText {

// A time, cut to its unit: "12.3 s" below a minute, "2 min 05 s" below an hour, then
// "3 h 07 min".
std::string duration(std::uint64_t milliseconds);

// A line of `label` and the elapsed time ("label 1.3 s").
LiveText plain(const std::string& label);

// The line of a Discover of `parameters` under `label` (SearchProgress::text).
LiveText search(const std::string& label, const std::string& parameters);

// The plug-in's wait in Configure for the adapter `mac`, whose searches take `timeoutMs`
// each: its own search for the adapter and the change, then its pause before it looks for the
// adapter at the new settings, then its searches for it (a pause and a search each, up to
// kConfigureSearches), with the longest the wait can take; a wait past it says so.
LiveText configureWait(const std::string& mac, std::uint64_t timeoutMs);

// The plug-in's schedule after the change was sent: a pause, then up to kConfigureSearches of a
// pause and a search. Its own constants live in the configure layer's engine class, whose header
// brings in the plug-in's component framework; cvnt keeps the three numbers here instead.
constexpr std::uint64_t kConfigureFirstPauseMs = 5000;
constexpr std::uint64_t kConfigureSearchPauseMs = 5000;
constexpr std::uint64_t kConfigureSearches = 30;

}  // namespace liveText
