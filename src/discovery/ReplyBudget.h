#pragma once

#include <cstddef>
#include <mutex>

// What the passes of a run's window keep together in their reply queues. Every host that sees
// a query can answer for the whole time-out as often as it likes, so a flood of every target
// of a large window could otherwise hold each pass's own bound many times over. The budget is
// split in two halves: each pass's fair share of the first half is its own, so that a flood on
// one target cannot starve the others' answers; the second half goes to whichever pass needs
// more, first come. A datagram is charged its bytes and kOverhead for its buffer and place in
// the queue, so a flood of tiny datagrams is bounded too.
//
// The share is the first half over the most passes the window holds at once (its slots), and
// never less than the floor given, so that a window of 65,536 passes still gives each room for
// a few replies. Since the floor can promise more than the first half holds, what all passes
// take as their own never goes beyond that half: the budget bounds the total whatever the
// slots. A pass that ends gives back what it held, so a window that runs for long serves every
// pass that opens, not only the first.
//
// take runs on the receiving thread, give on the thread that collects a pass: the counts are
// under a lock of their own.
class ReplyBudget {
public:
    static constexpr std::size_t kWindowBytes = 64u << 20;
    static constexpr std::size_t kOverhead = 128;
    // Room for one of the largest datagrams a receive takes and a few ordinary replies.
    static constexpr std::size_t kShareFloor = 16u << 10;

    // What one pass holds of the budget: the part taken from its own share and the part taken
    // from the common half.
    struct Account {
        std::size_t own = 0;
        std::size_t common = 0;
        std::size_t held() const { return own + common; }
    };

    // `slots`: the most passes that hold at once (0 counts as 1); `floor`: the least share.
    ReplyBudget(std::size_t bytes, std::size_t slots, std::size_t floor = 0);
    ReplyBudget(const ReplyBudget&) = delete;
    ReplyBudget& operator=(const ReplyBudget&) = delete;

    // The charge of a datagram of that many bytes.
    static std::size_t chargeOf(std::size_t datagramBytes) { return datagramBytes + kOverhead; }
    // True when the pass of `account` may keep `charge` more, which is then counted in the
    // account; false (nothing counted) when it does not fit.
    bool take(Account& account, std::size_t charge);
    // Gives back up to `charge` of what the account holds, the common part first.
    void give(Account& account, std::size_t charge);

    std::size_t share() const { return share_; }
    std::size_t ownInUse() const;
    std::size_t sharedInUse() const;

private:
    std::size_t ownHalf_;
    std::size_t share_;
    std::size_t shared_;
    std::size_t ownUsed_;
    std::size_t sharedUsed_;
    mutable std::mutex lock_;
};
