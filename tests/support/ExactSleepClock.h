#pragma once

#include <cstdint>

#include "os/MonotonicClock.h"

// A virtual clock whose waits end exactly at the time asked; time moves only by its waits and
// by advance() (a stall of the caller: a slow open, a busy host).
class ExactSleepClock : public MonotonicClock {
public:
    std::uint64_t nowMicros() override { return now_; }
    // Ends at `micros`, or at once when that has passed.
    void sleepUntil(std::uint64_t micros) override {
        ++sleeps_;
        if (micros > now_) now_ = micros;
    }

    void advance(std::uint64_t micros) { now_ += micros; }
    // Calls of sleepUntil so far, including those that ended at once.
    std::uint64_t sleeps() const { return sleeps_; }

private:
    std::uint64_t now_ = 0;
    std::uint64_t sleeps_ = 0;
};
