#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "discovery/OpenPass.h"
#include "discovery/PassOpener.h"
#include "discovery/PassWindow.h"
#include "support/ExactSleepClock.h"
#include "support/TickRoundingClock.h"

namespace {

// What the passes of a run did, on the run's clock: each query sent (copy 0 the first) and each
// pass's end. A pass is known by its target's address, which the tests number 0, 1, 2, ...
struct Event {
    std::uint64_t at;
    std::uint32_t pass;
    int copy;  // -1: the pass ended
};

class RecordingOpener : public PassOpener {
public:
    RecordingOpener(MonotonicClock& clock, std::set<std::uint32_t> failing) : clock_(clock), failing_(failing) {}

    std::unique_ptr<OpenPass> open(const SearchTarget& target) override;

    MonotonicClock& clock_;
    std::set<std::uint32_t> failing_;
    std::vector<Event> events;
    std::uint32_t openNow = 0;
    std::uint32_t subnetOpen = 0;
    std::uint32_t mostSubnetOpen = 0;
    std::uint32_t mostRangeOpen = 0;
};

class RecordedPass : public OpenPass {
public:
    RecordedPass(RecordingOpener& opener, const SearchTarget& target) : opener_(opener), target_(target) {}
    std::uint32_t sendQuery() override {
        opener_.events.push_back({opener_.clock_.nowMicros(), target_.address, copies_++});
        return 0;
    }
    PassTally finish() override {
        opener_.events.push_back({opener_.clock_.nowMicros(), target_.address, -1});
        --opener_.openNow;
        if (!target_.fromRange) --opener_.subnetOpen;
        return PassTally{};
    }

private:
    RecordingOpener& opener_;
    SearchTarget target_;
    int copies_ = 0;
};

std::unique_ptr<OpenPass> RecordingOpener::open(const SearchTarget& target) {
    if (failing_.count(target.address) != 0) return nullptr;
    ++openNow;
    if (!target.fromRange) ++subnetOpen;
    mostSubnetOpen = std::max(mostSubnetOpen, subnetOpen);
    mostRangeOpen = std::max(mostRangeOpen, openNow - subnetOpen);
    return std::make_unique<RecordedPass>(*this, target);
}

// The targets of a run: 'S' a subnet-table target, 'R' a range host, numbered in order.
std::vector<SearchTarget> targetsOf(const std::string& kinds) {
    std::vector<SearchTarget> targets;
    for (const char kind : kinds) {
        targets.push_back(SearchTarget{static_cast<std::uint32_t>(targets.size()), 0xFFFFFFFF, kind == 'R'});
    }
    return targets;
}

void runWindow(PassWindow& window, const std::vector<SearchTarget>& targets) {
    std::size_t at = 0;
    window.run([&](SearchTarget& target) {
        if (at == targets.size()) return false;
        target = targets[at++];
        return true;
    });
}

// "at:pass.copy" for every query sent, in order.
std::string sends(const std::vector<Event>& events) {
    std::string text;
    for (const Event& event : events) {
        if (event.copy < 0) continue;
        if (!text.empty()) text += ' ';
        text += std::to_string(event.at) + ':' + std::to_string(event.pass) + '.' + std::to_string(event.copy);
    }
    return text;
}

// The rules every run keeps, whatever its settings: firsts and ends in target order, each end
// one time-out or more after its pass's first, every copy before its end and within T/2 of its
// first, and at most the window's passes open at once.
void expectTheRules(const std::vector<Event>& events, const PassWindow::Settings& settings) {
    std::vector<std::uint64_t> firstAt(1 << 17, 0);
    std::int64_t lastFirst = -1;
    std::int64_t lastEnd = -1;
    for (const Event& event : events) {
        if (event.copy == 0) {
            EXPECT_GT(static_cast<std::int64_t>(event.pass), lastFirst) << "first queries in target order";
            lastFirst = event.pass;
            firstAt[event.pass] = event.at;
        } else if (event.copy > 0) {
            EXPECT_LE(event.at, firstAt[event.pass] + std::uint64_t{settings.timeoutMs} * 1000 / 2)
                << "copy " << event.copy << " of pass " << event.pass << " after half the time-out";
        } else {
            EXPECT_GT(static_cast<std::int64_t>(event.pass), lastEnd) << "passes end in target order";
            lastEnd = event.pass;
            EXPECT_GE(event.at, firstAt[event.pass] + std::uint64_t{settings.timeoutMs} * 1000);
        }
    }
}

TEST(PassWindow, ThePlanOfARun) {
    const struct {
        const char* why;
        const char* targets;
        std::uint32_t timeoutMs;
        std::uint32_t queries;
        std::uint32_t rate;
        std::uint32_t subnetPasses;
        std::uint32_t rangePasses;
        std::set<std::uint32_t> failing;
        const char* sends;
        std::uint64_t copiesDropped;
        std::uint64_t end;  // when the last pass ended
    } cases[] = {
        {"one after another, as the service's own searches run", "SSS", 1000, 1, 0, 1, 65536, {},
         "0:0.0 1000000:1.0 2000000:2.0", 0, 3000000},
        {"three at once, unpaced", "SSS", 1000, 1, 0, 3, 65536, {}, "0:0.0 0:1.0 0:2.0", 0, 1000000},
        {"two queries: the copy at a quarter of the time-out", "SS", 1000, 2, 0, 2, 65536, {},
         "0:0.0 0:1.0 250000:0.1 250000:1.1", 0, 1000000},
        {"three queries: a sixth apart", "S", 1000, 3, 0, 1, 65536, {}, "0:0.0 166666:0.1 333332:0.2", 0,
         1000000},
        {"a rate spaces the first queries", "SSS", 1000, 1, 1000, 3, 65536, {}, "0:0.0 1000:1.0 2000:2.0", 0,
         1002000},
        {"a copy on time goes before the first queries not yet sent", "SSS", 4, 2, 1000, 3, 65536, {},
         "0:0.0 1000:0.1 2000:1.0 3000:1.1 4000:2.0 5000:2.1", 0, 8000},
        {"copies that cannot leave within half the time-out are dropped", "SSS", 400, 8, 1, 3, 65536, {},
         "0:0.0 1000000:1.0 2000000:2.0", 21, 2400000},
        {"four queries held by the rate: the last leaves at half the time-out exactly", "S", 6, 4, 1000, 1,
         65536, {}, "0:0.0 1000:0.1 2000:0.2 3000:0.3", 0, 6000},
        {"a rate too slow for the copies: those past half the time-out are dropped", "S", 6, 4, 500, 1, 65536,
         {}, "0:0.0 2000:0.1", 2, 6000},
        {"passes one after another keep their copies", "SS", 1000, 2, 0, 1, 65536, {},
         "0:0.0 250000:0.1 1000000:1.0 1250000:1.1", 0, 2000000},
        {"range hosts open whatever PARALLEL says; a subnet waits for room", "SRRS", 1000, 1, 0, 1, 65536, {},
         "0:0.0 0:1.0 0:2.0 1000000:3.0", 0, 2000000},
        {"a full window of range passes opens the next when its front ends", "RRRR", 1000, 1, 0, 1, 2, {},
         "0:0.0 0:1.0 1000000:2.0 1000000:3.0", 0, 2000000},
        {"a later range host waits behind a subnet target in target order", "SSRR", 1000, 1, 0, 1, 65536, {},
         "0:0.0 1000000:1.0 1000000:2.0 1000000:3.0", 0, 2000000},
        {"a pass that cannot open takes no turn", "SSS", 1000, 1, 1000, 3, 65536, {1}, "0:0.0 1000:2.0", 0,
         1001000},
        {"no query count counts as one", "SS", 1000, 0, 0, 2, 65536, {}, "0:0.0 0:1.0", 0, 1000000},
        {"nothing to search", "", 1000, 2, 0, 2, 65536, {}, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ExactSleepClock clock;
        RecordingOpener opener(clock, c.failing);
        const PassWindow::Settings settings{c.timeoutMs, c.queries, c.rate, c.subnetPasses, c.rangePasses};
        PassWindow window(clock, opener, settings);
        const std::vector<SearchTarget> targets = targetsOf(c.targets);
        runWindow(window, targets);
        EXPECT_EQ(sends(opener.events), c.sends);
        EXPECT_EQ(window.counts().copiesDropped, c.copiesDropped);
        EXPECT_EQ(window.counts().leftOut, c.failing.size());
        EXPECT_EQ(clock.nowMicros(), c.end);
        EXPECT_EQ(opener.openNow, 0u);  // every pass that opened ended
        EXPECT_LE(opener.mostSubnetOpen, std::max<std::uint32_t>(c.subnetPasses, 1));
        EXPECT_LE(opener.mostRangeOpen, c.rangePasses);
        expectTheRules(opener.events, settings);
    }
}

TEST(PassWindow, AClockThatOvershootsDropsACopyInsteadOfSendingItLate) {
    // Waits rounded up to the 15.6 ms tick: a copy due before T/2 may only come to leave after it.
    const struct {
        const char* why;
        std::uint32_t timeoutMs;
        std::uint32_t queries;
        const char* sends;
        std::uint64_t dropped;
    } cases[] = {
        {"due at 5 ms, the tick at 15.625 ms, past 10 ms", 20, 2, "0:0.0", 1},
        {"due at 10 ms and 20 ms: the first on its tick, the second past 30 ms", 60, 3, "0:0.0 15625:0.1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TickRoundingClock clock;
        RecordingOpener opener(clock, {});
        const PassWindow::Settings settings{c.timeoutMs, c.queries, 0, 1, 65536};
        PassWindow window(clock, opener, settings);
        runWindow(window, targetsOf("S"));
        EXPECT_EQ(sends(opener.events), c.sends);
        EXPECT_EQ(window.counts().copiesDropped, c.dropped);
        expectTheRules(opener.events, settings);
    }
}

TEST(PassWindow, ASweepTakesItsPacingPlusOneTimeOut) {
    // A pass listens one time-out after its own first query, so a run over n hosts at RATE ends
    // (n - 1) / RATE + T after its start, with RATE x T passes open at once, up to the window.
    const struct {
        const char* why;
        std::uint32_t hosts;
        std::uint32_t rate;
        std::uint32_t queries;
        std::uint64_t end;
        std::uint64_t mostOpen;
    } cases[] = {
        {"a /18 at 8,000 a second", 16382, 8000, 1, 16381u * 125u + 1000000u, 8000},
        {"a /22 at 2,000 a second", 1022, 2000, 1, 1021u * 500u + 1000000u, 1022},
        {"a /20 at 2,000 a second with two queries: copies take turns too", 4094, 2000, 2, 0, 0},
        {"more hosts than the window: 65,536 open at once", 100000, 1000000, 1, 0, 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ExactSleepClock clock;
        RecordingOpener opener(clock, {});
        const PassWindow::Settings settings{1000, c.queries, c.rate, 1, PassWindow::kMostRangePasses};
        PassWindow window(clock, opener, settings);
        std::uint32_t next = 0;
        window.run([&](SearchTarget& target) {
            if (next == c.hosts) return false;
            target = SearchTarget{next++, 0xFFFFFF00, true};
            return true;
        });
        EXPECT_EQ(window.counts().firstQueries, c.hosts);
        if (c.end != 0) {
            EXPECT_EQ(clock.nowMicros(), c.end);
        }
        if (c.mostOpen != 0) {
            EXPECT_LE(window.counts().mostOpen, c.mostOpen + 1);
            EXPECT_GE(window.counts().mostOpen, c.mostOpen);
        }
        EXPECT_EQ(window.counts().copies + window.counts().copiesDropped, std::uint64_t{c.hosts} * (c.queries - 1));
        expectTheRules(opener.events, settings);
    }
}

}  // namespace
