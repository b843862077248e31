#pragma once

#include <cstdint>

class MonotonicClock;

// The turns at which a run's queries may leave: at most `rate` a second over the whole run
// (0: every turn is now). Turns lie on a grid of 1/rate s from the first send, so a clock whose
// waits overshoot (one 15.6 ms tick on Windows) lets the turns it overslept go back to back and
// the average rate holds; a run that fell far behind (a slow open) does not catch up in one
// burst: a send more than one tick (kCatchUpMicros) after its turn starts the grid anew, one
// tick before it.
class SendPacer {
public:
    // The most a send may be late on its turn and still keep the grid. One tick of Windows'
    // default timer: a wait at the tick ends less than that after the turn asked, so pacing on
    // such a clock loses no turn, and the turns that leave together after it are no more than
    // a tick's worth (ceil(rate x 15.625 ms) + 1), the burst a tick-rounded wait sends anyway.
    // A send later than that follows a stall (a slow socket open, a busy host), whose missed
    // turns are given up: after a stall the average stays below the rate, never above.
    static constexpr std::uint64_t kCatchUpMicros = 15625;

    SendPacer(MonotonicClock& clock, std::uint32_t rate);

    // When the next send may leave, on the clock; now or earlier when it may leave at once
    // (always 0 before the first send and without a rate).
    std::uint64_t nextTurnMicros() const;
    // Counts one send as leaving now; the next turn moves on.
    void take();
    // Waits until the next turn, then counts it (nextTurnMicros, sleepUntil, take).
    void waitTurn();

private:
    MonotonicClock& clock_;
    std::uint32_t rate_;
    std::uint64_t start_;  // the grid's turn 0
    std::uint64_t taken_;  // turns taken since start_
    std::uint64_t next_;
};
