#include "SearchProgress.h"

#include <algorithm>

#include "Errors.h"
#include "discovery/DiscoveryParameters.h"
#include "discovery/QueryPlan.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/SubnetTable.h"

namespace {

std::string counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string twoDigits(std::uint64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// From the group's first query to its last first query, as the plug-in's plan lays them out.
std::uint64_t firstsSpanMs(std::uint64_t size, std::uint32_t queries, std::uint32_t timeoutMs, std::uint32_t rate) {
    if (size < 2 || rate == 0) return 0;
    std::uint64_t last = 0;
    for (const PlannedQuery& query : planQueries(static_cast<std::size_t>(size), queries, timeoutMs, rate)) {
        if (query.copy == 0) last = std::max(last, query.dueMicros);
    }
    return last / 1000;
}

}  // namespace

SearchProgress SearchProgress::ofDiscover(const std::string& parameters) {
    SearchProgress progress;
    const DiscoveryParameters run = readDiscoveryParameters(parameters);
    progress.timeoutMs_ = errors::searchTimeoutMs(parameters);
    // A refused SWEEP searches nothing: Discover answers at once.
    if (run.sweepRefused) return progress;

    SubnetTable table;
    addRemoteSubnets(table, run.remoteSubnets, run.unicast);
    const std::vector<std::uint32_t> subnets = table.targets();
    // A host of the ranges that is also a table target is searched once, as that target.
    std::uint64_t hosts = run.sweep.searchedCount();
    for (const std::uint32_t target : subnets) {
        std::uint32_t host = 0;
        std::uint32_t mask = 0;
        if (run.sweep.firstFrom(target, host, mask) && host == target && hosts > 0) --hosts;
    }
    const std::uint32_t sweepRate = run.rate != 0 ? run.rate : kSweepRate;
    progress.addStage(subnets.size(), run.parallel, run.queries, run.rate);
    progress.addStage(hosts, kMaxParallel, run.queries, sweepRate);
    progress.hosts_ = hosts;
    progress.parallel_ = run.parallel;
    progress.knowsTotal_ = !run.localSubnets;
    return progress;
}

void SearchProgress::addStage(std::uint64_t targets, std::uint64_t groupSize, std::uint32_t queries,
                              std::uint32_t rate) {
    if (targets == 0) return;
    targets_ += targets;
    const auto timeout = static_cast<std::uint32_t>(timeoutMs_);
    const std::uint64_t full = targets / groupSize;
    const std::uint64_t rest = targets % groupSize;
    for (const auto& [groups, size] : {std::pair{full, groupSize}, std::pair{std::uint64_t{rest ? 1u : 0u}, rest}}) {
        if (groups == 0) continue;
        const std::uint64_t span = firstsSpanMs(size, queries, timeout, rate);
        stages_.push_back({groups, size, span, span + timeoutMs_});
        expectedMs_ += groups * (span + timeoutMs_);
    }
}

std::uint64_t SearchProgress::askedBy(std::uint64_t elapsedMs) const {
    std::uint64_t asked = 0;
    std::uint64_t left = elapsedMs;
    for (const Stage& stage : stages_) {
        const std::uint64_t stageMs = stage.groups * stage.groupMs;
        if (left >= stageMs) {
            asked += stage.groups * stage.size;
            left -= stageMs;
            continue;
        }
        const std::uint64_t done = stage.groupMs == 0 ? 0 : left / stage.groupMs;
        const std::uint64_t within = left - done * stage.groupMs;
        // The group's first queries leave evenly over its span.
        const std::uint64_t started =
            stage.firstsSpanMs == 0 ? stage.size
                                    : std::min(stage.size, 1 + within * (stage.size - 1) / stage.firstsSpanMs);
        return asked + done * stage.size + started;
    }
    // Without a total, the computer's own subnets: one a time-out for as long as the run lasts.
    if (!knowsTotal_ && parallel_ < 2) return asked + (timeoutMs_ == 0 ? 1 : left / timeoutMs_ + 1);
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
