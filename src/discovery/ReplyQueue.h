#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "discovery/ReplyBudget.h"

class ByteBuffer;

// The datagrams that one pass keeps, in order of arrival, within a bound of count and bytes.
// Any host that sees a query can answer it for the whole time-out, as often and as long as it
// likes, so what does not fit is dropped (and counted) instead of kept.
class ReplyQueue {
public:
    struct Limits {
        std::size_t datagrams;
        std::size_t bytes;
    };
    // Far above a burst of thousands of real replies (a few hundred bytes each), and still a
    // few MiB per pass when every datagram is the largest one that a receive takes.
    static constexpr Limits kPassLimits{8192, 4u << 20};

    explicit ReplyQueue(Limits limits = kPassLimits);
    // Gives back to the budget what it still holds.
    ~ReplyQueue();
    ReplyQueue(const ReplyQueue&) = delete;
    ReplyQueue& operator=(const ReplyQueue&) = delete;

    // From now on a datagram is kept only when it also fits in the budget that the passes of a
    // window share (see ReplyBudget); null for none. Set while the queue is empty. What the queue
    // holds goes back to the budget as its datagrams leave it (popped, cleared or destroyed), so
    // the budget must outlive the queue.
    void shareBudget(ReplyBudget* budget) { budget_ = budget; }
    // Keeps the datagram when it fits within both limits (and the shared budget); false when it
    // was dropped.
    bool push(std::unique_ptr<ByteBuffer> datagram);
    // The oldest datagram, taken out of the queue; null when the queue is empty.
    std::unique_ptr<ByteBuffer> pop();

    // The counts may be read while the receiving thread pushes; the datagrams may not.
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t dropped() const { return dropped_; }
    void clear();

private:
    Limits limits_;
    ReplyBudget* budget_;
    // What the kept datagrams have been charged in the shared budget.
    ReplyBudget::Account charged_;
    std::list<std::unique_ptr<ByteBuffer>> datagrams_;
    std::atomic<std::size_t> count_;
    std::atomic<std::size_t> bytes_;
    std::atomic<std::size_t> dropped_;
};
