#include "discovery/SendPacer.h"

#include "os/MonotonicClock.h"

SendPacer::SendPacer(MonotonicClock& clock, std::uint32_t rate)
    : clock_(clock), rate_(rate), start_(0), taken_(0), next_(0) {}

std::uint64_t SendPacer::nextTurnMicros() const { return next_; }

void SendPacer::take() {
    if (rate_ == 0) return;
    const std::uint64_t now = clock_.nowMicros();
    if (taken_ == 0) {
        start_ = now;
    } else if (now > next_ + kCatchUpMicros) {
        start_ = now - kCatchUpMicros;
        taken_ = 0;
    }
    ++taken_;
    // Each turn from the grid's start, not from the turn before: the gap's rounding does not add
    // up over a run (at 3 a second the turns lie at 333,333, 666,666 and 1,000,000 us).
    next_ = start_ + taken_ * 1000000 / rate_;
}

void SendPacer::waitTurn() {
    if (rate_ != 0) clock_.sleepUntil(next_);
    take();
}
