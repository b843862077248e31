#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "discovery/ReplyBudget.h"

class ByteBuffer;

// The datagrams that one pass keeps, in order of arrival, within a bound of count and bytes,
// shared fairly among the hosts that send them.
//
// Any host that sees a query can answer it for the whole time-out, as often and as long as it
// likes, so the room is bounded, and one host must not be able to fill it before the adapters
// answer. While a datagram fits, it is kept. When the room runs short (the count, the bytes or
// the shared budget), it is shared among the senders: a sender that would hold, with the
// datagram, no more than the largest holder keeps once it gives up its newest datagram has not
// had its share yet, and the largest holder gives up its newest datagrams until the new one
// fits. Each such step evens the holdings out and never turns them around, so a sender's first
// datagram is never displaced, and a sender that holds nothing (a new adapter) gets in beside
// a flood whatever its address, as long as the flood's largest sender holds two datagrams' worth.
// Otherwise the datagram is dropped (and counted).
//
// What a datagram weighs in a holding is the larger of its charge (its bytes and bookkeeping,
// ReplyBudget::chargeOf, which the shared budget counts too) and its slot of the count bound
// (the bytes bound divided by the count bound: 512 bytes for the pass limits). A flood of tiny
// datagrams fills the count and one of large datagrams the bytes; either way the room it holds
// is what its holding says.
//
// The newest datagram of the largest holder goes, not its oldest: an adapter answers a query at
// once, so a sender's first datagrams are the likeliest to be its answer and later ones its
// copies or its flood; and the kept datagrams then stay the ones a bound without sharing would
// have kept first, in the same order of arrival.
//
// Every push costs O(log n) in the datagrams and senders held, whatever the senders do: the
// senders are ordered by address and by holding, and each kept datagram can be displaced only
// once. Only senders that hold a datagram are remembered, so the memory stays within the bound
// of count as before.
class ReplyQueue {
public:
    struct Limits {
        std::size_t datagrams;
        std::size_t bytes;
    };
    // Far above a burst of thousands of real replies (a few hundred bytes each), and still a
    // few MiB per pass when every datagram is the largest one that a receive takes.
    static constexpr Limits kPassLimits{8192, 4u << 20};

    // A kept datagram and its sender's IPv4 address (host order).
    struct Reply {
        std::uint32_t sender = 0;
        std::unique_ptr<ByteBuffer> datagram;
    };

    explicit ReplyQueue(Limits limits = kPassLimits);
    // Gives back to the shared budget what it still holds.
    ~ReplyQueue();
    ReplyQueue(const ReplyQueue&) = delete;
    ReplyQueue& operator=(const ReplyQueue&) = delete;

    // From now on a datagram is kept only when it also fits in the budget that the passes of a
    // window share (see ReplyBudget); null for none. Set while the queue is empty. What the queue
    // holds goes back to the budget as its datagrams leave it (displaced, popped, cleared or
    // destroyed), so the budget must outlive the queue.
    void shareBudget(ReplyBudget* budget) { budget_ = budget; }
    // Keeps the sender's datagram as described above, displacing the largest holder's newest
    // datagrams where the sender has not had its share; false when it was dropped.
    bool push(std::uint32_t sender, std::unique_ptr<ByteBuffer> datagram);
    // The oldest kept datagram with its sender, taken out of the queue; a null datagram when the
    // queue is empty. Its charge goes back to the shared budget, for the passes still open.
    Reply pop();

    // The counts may be read while the receiving thread pushes; the datagrams may not.
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    std::size_t bytes() const { return bytes_; }
    // Datagrams not kept: the room was short and their sender had had its share.
    std::size_t dropped() const { return dropped_; }
    // Datagrams kept, then given up for a sender that held less.
    std::size_t displaced() const { return displaced_; }
    void clear();

private:
    struct Kept {
        std::uint32_t sender;
        std::size_t charge;
        std::unique_ptr<ByteBuffer> datagram;
    };
    struct Holding {
        std::size_t weight = 0;
        std::set<std::uint64_t> arrivals;  // of its kept datagrams
    };

    // True when a datagram of that size and charge fits now; a fit within the shared budget is
    // taken from it at once.
    bool fits(std::size_t size, std::size_t charge);
    // What a datagram of that charge weighs in its sender's holding.
    std::size_t weightOf(std::size_t charge) const { return charge > slot_ ? charge : slot_; }
    void displaceNewestOf(std::uint32_t sender);
    // Takes the kept datagram out of the queue and out of its sender's holding.
    std::unique_ptr<ByteBuffer> remove(std::map<std::uint64_t, Kept>::iterator kept);

    Limits limits_;
    // The weight of one place of the count bound.
    std::size_t slot_;
    ReplyBudget* budget_;
    // What the kept datagrams have been charged in the shared budget.
    ReplyBudget::Account charged_;
    std::uint64_t nextArrival_;
    std::map<std::uint64_t, Kept> kept_;  // by number of arrival: the order of arrival
    std::map<std::uint32_t, Holding> senders_;  // the senders that hold a datagram
    std::set<std::pair<std::size_t, std::uint32_t>> byHolding_;  // (weight held, sender)
    std::atomic<std::size_t> count_;
    std::atomic<std::size_t> bytes_;
    std::atomic<std::size_t> dropped_;
    std::atomic<std::size_t> displaced_;
};
