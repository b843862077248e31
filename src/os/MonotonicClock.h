#pragma once

#include <cstdint>

// A monotonic clock in microseconds and a wait until a point on it: the seam through which a
// discovery run schedules and paces its queries. The system's clock is SystemClock (Windows);
// tests put fakes in its place, each saying how it rounds a wait.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // Microseconds since a start of the clock's own; never goes back.
    virtual std::uint64_t nowMicros() = 0;
    // Returns at `micros` or later (at once when that has passed); how much later is the
    // clock's own property.
    virtual void sleepUntil(std::uint64_t micros) = 0;
};
