#pragma once

#include <cstddef>

// What the passes of a parallel group keep together in their reply queues. Every host that
// sees a query can answer for the whole time-out as often as it likes, so a flood of every
// target of a large group could otherwise hold each pass's own bound many times over. The
// budget is split in two halves: each pass's fair share of the first half is its own, so that
// a flood on one target cannot starve the others' answers; the second half goes to whichever
// pass needs more, first come. A datagram is charged its bytes and kOverhead for its buffer and
// place in the queue, so a flood of tiny datagrams is bounded too.
//
// Used by the group's one receiving thread only; it needs no lock.
class ReplyBudget {
public:
    static constexpr std::size_t kGroupBytes = 64u << 20;
    static constexpr std::size_t kOverhead = 128;

    ReplyBudget(std::size_t bytes, std::size_t passes);

    // The charge of a datagram of that many bytes.
    static std::size_t chargeOf(std::size_t datagramBytes) { return datagramBytes + kOverhead; }
    // True when a pass that holds `held` (its charges so far) may keep `charge` more, which is
    // then counted; false when it does not fit.
    bool take(std::size_t held, std::size_t charge);
    // A pass that holds `held` gives up `charge` of it (a datagram it kept and now lets go for
    // another sender's): the part of it beyond the pass's share goes back to the common half.
    void giveBack(std::size_t held, std::size_t charge);

    std::size_t share() const { return share_; }
    std::size_t sharedInUse() const { return sharedUsed_; }

private:
    std::size_t share_;
    std::size_t shared_;
    std::size_t sharedUsed_;
};
