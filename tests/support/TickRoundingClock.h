#pragma once

#include <cstdint>

#include "os/MonotonicClock.h"

// A virtual clock that waits as Sleep and a plain waitable timer do at Windows' default
// resolution: a wait ends on the first tick (a multiple of 15,625 us from the clock's 0) at or
// after the time asked, so every wait that starts on a tick is rounded up to a whole number of
// ticks. A wait for a time that has passed ends at once. Time moves only by its waits.
class TickRoundingClock : public MonotonicClock {
public:
    static constexpr std::uint64_t kTickMicros = 15625;

    std::uint64_t nowMicros() override { return now_; }
    void sleepUntil(std::uint64_t micros) override {
        if (micros <= now_) return;
        now_ = (micros + kTickMicros - 1) / kTickMicros * kTickMicros;
    }

private:
    std::uint64_t now_ = 0;
};
