#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "discovery/SendPacer.h"
#include "os/MonotonicClock.h"
#include "support/ExactSleepClock.h"
#include "support/TickRoundingClock.h"

namespace {

const std::uint32_t kRates[] = {1, 64, 2000, 8000, 100000};

// The sends of two seconds at `rate` (one more than 2 x rate, the first at 0), each at the clock's
// time when it was counted.
std::vector<std::uint64_t> sendsOfTwoSeconds(MonotonicClock& clock, std::uint32_t rate) {
    SendPacer pacer(clock, rate);
    std::vector<std::uint64_t> times;
    const std::uint64_t count = 2 * std::uint64_t{rate} + 1;
    times.reserve(count);
    for (std::uint64_t send = 0; send < count; ++send) {
        pacer.waitTurn();
        times.push_back(clock.nowMicros());
    }
    return times;
}

double averageRate(const std::vector<std::uint64_t>& times) {
    return static_cast<double>(times.size() - 1) * 1e6 / static_cast<double>(times.back() - times.front());
}

// The most sends that leave at one instant.
std::size_t largestBurst(const std::vector<std::uint64_t>& times) {
    std::size_t largest = 0;
    for (std::size_t first = 0; first < times.size();) {
        std::size_t end = first;
        while (end < times.size() && times[end] == times[first]) ++end;
        largest = std::max(largest, end - first);
        first = end;
    }
    return largest;
}

// ceil(rate x 15.625 ms) + 1: what one tick's worth of turns may send at once.
std::size_t tickBound(std::uint32_t rate) {
    return static_cast<std::size_t>((std::uint64_t{rate} * TickRoundingClock::kTickMicros + 999999) / 1000000) + 1;
}

TEST(SendPacer, OnAClockThatSleepsAsAskedNoTwoSendsAreLessThanNineTenthsOfAGapApart) {
    for (const std::uint32_t rate : kRates) {
        SCOPED_TRACE(rate);
        ExactSleepClock clock;
        const std::vector<std::uint64_t> times = sendsOfTwoSeconds(clock, rate);
        const double gap = 1e6 / rate;
        std::uint64_t closest = UINT64_MAX;
        for (std::size_t at = 1; at < times.size(); ++at) closest = std::min(closest, times[at] - times[at - 1]);
        EXPECT_GE(static_cast<double>(closest), 0.9 * gap);
        EXPECT_EQ(times.front(), 0u) << "the first send leaves at once";
        EXPECT_NEAR(averageRate(times), rate, 0.02 * rate);
    }
}

TEST(SendPacer, OnATickRoundingClockTheSendsDueInATickLeaveTogetherAndTheRateHolds) {
    for (const std::uint32_t rate : kRates) {
        SCOPED_TRACE(rate);
        TickRoundingClock clock;
        const std::vector<std::uint64_t> times = sendsOfTwoSeconds(clock, rate);
        // Send k is due k / rate s after the first; it leaves on the first tick at or after that.
        for (std::size_t k = 0; k < times.size(); ++k) {
            const std::uint64_t due = k * 1000000 / rate;
            const std::uint64_t tick = (due + TickRoundingClock::kTickMicros - 1) / TickRoundingClock::kTickMicros *
                                       TickRoundingClock::kTickMicros;
            if (times[k] != tick) {
                ADD_FAILURE() << "send " << k << " due at " << due << " left at " << times[k] << ", not at " << tick;
                break;
            }
        }
        EXPECT_LE(largestBurst(times), tickBound(rate));
        EXPECT_NEAR(averageRate(times), rate, 0.02 * rate);
    }
}

TEST(SendPacer, ALateSendKeepsTheGridUpToATickAndAStallStartsItAnew) {
    const struct {
        const char* why;
        std::uint32_t rate;
        std::uint64_t lateMicros;  // how late the second send comes
        std::size_t atOnce;        // sends that then leave at that instant, the late one included
        std::uint64_t nextAfter;   // the turn after them, from that instant
    } cases[] = {
        // Turns 1 to 21 (500 us apart) have come by then: they go back to back, then the grid.
        {"10 ms late at 2,000 a second: the overslept turns back to back", 2000, 10000, 21, 500},
        {"a tick late exactly: still the grid", 2000, 15625, 32, 375},
        // A stall of 1 s gives up its turns: one tick's worth (31 turns and the late one), not 2,000.
        {"1 s late at 2,000 a second: a tick's worth, then the grid anew", 2000, 1000000, 32, 375},
        {"1 s late at 8,000 a second", 8000, 1000000, 126, 125},
        {"1 s late at one a second: one send", 1, 1000000, 1, 984375},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ExactSleepClock clock;
        SendPacer pacer(clock, c.rate);
        pacer.waitTurn();
        const std::uint64_t firstTurn = pacer.nextTurnMicros();
        clock.advance(firstTurn + c.lateMicros);
        const std::uint64_t late = clock.nowMicros();
        std::size_t atOnce = 0;
        while (clock.nowMicros() == late && atOnce < 100000) {
            pacer.waitTurn();
            if (clock.nowMicros() == late) ++atOnce;
        }
        EXPECT_EQ(atOnce, c.atOnce);
        EXPECT_LE(atOnce, tickBound(c.rate));
        // The send that ended the loop waited for its turn: the one after the burst.
        EXPECT_EQ(clock.nowMicros() - late, c.nextAfter);
    }
}

TEST(SendPacer, WithoutARateEveryTurnIsNowAndNothingWaits) {
    ExactSleepClock clock;
    clock.advance(12345);
    SendPacer pacer(clock, 0);
    for (int send = 0; send < 1000; ++send) {
        EXPECT_LE(pacer.nextTurnMicros(), clock.nowMicros());
        pacer.waitTurn();
    }
    EXPECT_EQ(clock.nowMicros(), 12345u);
    EXPECT_EQ(clock.sleeps(), 0u);
}

TEST(SendPacer, TheNextTurnIsNowBeforeTheFirstSendAndOnTheGridAfterIt) {
    ExactSleepClock clock;
    clock.advance(7000000);
    SendPacer pacer(clock, 3);
    EXPECT_LE(pacer.nextTurnMicros(), clock.nowMicros()) << "the first send may leave at once";
    pacer.take();
    // At 3 a second, turns from the first: a third of a second each, rounded down, without drift.
    const std::uint64_t expected[] = {7333333, 7666666, 8000000, 8333333};
    for (const std::uint64_t turn : expected) {
        EXPECT_EQ(pacer.nextTurnMicros(), turn);
        pacer.waitTurn();
        EXPECT_EQ(clock.nowMicros(), turn);
    }
}

}  // namespace
