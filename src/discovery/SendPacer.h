#pragma once

#include <cstdint>

class MonotonicClock;

// The turns at which a run's queries may leave: at most `rate` a second over the whole run
// (0: every turn is now). Turns lie on a grid of 1/rate s from the first, so a clock whose waits
// overshoot (one 15.6 ms tick on Windows) lets the turns it overslept go back to back and the
// average rate holds; a run that fell far behind (a slow open) does not catch up in one burst.
class SendPacer {
public:
    SendPacer(MonotonicClock& clock, std::uint32_t rate);

    // When the next send may leave, on the clock; now or earlier when it may leave at once.
    std::uint64_t nextTurnMicros() const;
    // Counts one send as leaving now; the next turn moves on.
    void take();
    // Waits until the next turn, then counts it (nextTurnMicros, sleepUntil, take).
    void waitTurn();

private:
    MonotonicClock& clock_;
    std::uint32_t rate_;
    std::uint64_t start_;
    std::uint64_t taken_;
    std::uint64_t next_;
};
