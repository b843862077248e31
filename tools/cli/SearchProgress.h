#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform.h"

// How far a Discover has come, told from its parameter text and the time it has run: cvnt
// cannot see into the call, so it lays out the run as the plug-in schedules it and reads the
// position off the clock. The text is read by the plug-in's own readers (its parameters, its
// subnet table and its SWEEP ranges), so that the layout follows the rules the search itself
// follows.
//
// The plug-in opens its passes as a window over the targets in ascending order: at most
// PARALLEL subnet-table passes at once and up to 65,536 range hosts, each pass listening one
// time-out after its own first query, every query of the run (copies included) paced at RATE
// (a text with SWEEP and no RATE at 2,000 a second). The layout places each first query where
// the pacing and the window allow it and ends the run one time-out after the last one. It is
// O(entries): one stretch per run of range hosts between two table targets, one per table
// target, never one per host.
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
    // The targets whose first query has left after `elapsedMs` by the layout (at most
    // targets() when knowsTotal()).
    std::uint64_t askedBy(std::uint64_t elapsedMs) const;

    // The live line: `label`, then how many targets were asked of how many and the elapsed
    // time of the expected; a run of one target (or none) shows the times only; a run past its
    // expected end says so. A run without a total shows the subnets asked when its passes
    // follow one another (each takes one time-out), else only that they are asked PARALLEL at
    // a time, and the elapsed time.
    std::string text(const std::string& label, std::uint64_t elapsedMs) const;

private:
    // `count` targets of one kind that follow one another in the run's order, the first of
    // them asked at `startMicros`.
    struct Stretch {
        std::uint64_t startMicros;
        std::uint64_t count;
        std::uint64_t window;  // passes of the kind open at once
    };

    // When the `index`th first query of `stretch` leaves, after the stretch's start.
    std::uint64_t firstOffsetMicros(const Stretch& stretch, std::uint64_t index) const;
    // The same by the pacing alone, as if the window had no bound.
    std::uint64_t pacedMicros(std::uint64_t index) const;
    void addSubnetTarget(std::vector<std::uint64_t>& subnetFirsts);
    void addRangeHosts(std::uint64_t count);

    std::vector<Stretch> stretches_;
    bool knowsTotal_ = true;
    std::uint64_t timeoutMs_ = 0;
    std::uint64_t targets_ = 0;
    std::uint64_t hosts_ = 0;      // of targets_, the range hosts
    std::uint64_t expectedMs_ = 0;
    std::uint64_t parallel_ = 1;   // PARALLEL as the plug-in reads it
    std::uint64_t rate_ = 0;       // queries a second over the run; 0 unpaced
    std::uint64_t sends_ = 1;      // queries that leave for each target, its copies included
    std::uint64_t wave_ = 0;       // first queries sent back to back before the copies come due
    std::uint64_t nextTurnMicros_ = 0;  // when the pacer next lets a first query leave
    std::uint64_t lastFirstMicros_ = 0;
    // Without a total: when the first of the computer's own subnets is asked, after the
    // targets cvnt knows.
    std::uint64_t unlistedFromMicros_ = 0;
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
