#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "discovery/ReplyQueue.h"

class ByteBuffer;
class ReplyBudget;

// The open passes of range hosts, which share a run's few sockets, known by the host each asked:
// a datagram that arrives on a shared socket goes to the open pass whose host sent it, and one
// from an address that no open pass asked is dropped and counted. A pass keeps what it receives
// in a ReplyQueue of its own, made when its host first answers (most hosts of a sweep never
// do), within the queue's bounds and the window's budget. (Which datagrams are worth keeping at
// all is judged before, by the sockets' handler, as a chain's agent judges its own.)
//
// The passes are held in ascending order of their hosts (the order in which a run opens them),
// so a datagram finds its pass by a binary search, and the passes that end, which are the
// oldest, leave from the front. Opened and closed on the run's thread, delivered to on the
// receiving thread: under a lock of its own.
class RangeReplyTable {
public:
    // The budget (null for none) must outlive the table.
    explicit RangeReplyTable(ReplyBudget* budget, ReplyQueue::Limits limits = ReplyQueue::kPassLimits);
    ~RangeReplyTable();
    RangeReplyTable(const RangeReplyTable&) = delete;
    RangeReplyTable& operator=(const RangeReplyTable&) = delete;

    // A pass for `host` opens: datagrams from it are kept from now on. A host already open is
    // left as it is. Raises std::bad_alloc when memory is out (the pass is then not open).
    void open(std::uint32_t host);
    // The pass of `host` ends: what it kept, in order of arrival (null when its host sent
    // nothing that was kept); nothing is kept for it from here on. Never raises.
    std::unique_ptr<ReplyQueue> close(std::uint32_t host) noexcept;
    // On the receiving thread: the datagram of `sender` (host order) is kept by the open pass
    // of that host, within its bounds, or dropped and counted. Never raises (a queue that cannot
    // be made drops the datagram).
    void deliver(std::uint32_t sender, std::unique_ptr<ByteBuffer> datagram) noexcept;

    std::size_t openCount() const;
    // Datagrams from an address that no open pass asked.
    std::uint64_t strays() const;
    // Datagrams of open passes that their bounds or the budget left out, or that found no memory.
    std::uint64_t dropped() const;

private:
    struct Pass {
        std::uint32_t host;
        bool closed;
        std::unique_ptr<ReplyQueue> replies;
    };
    // The open pass of `host`, or null.
    Pass* find(std::uint32_t host);

    ReplyBudget* budget_;
    ReplyQueue::Limits limits_;
    mutable std::mutex lock_;
    std::deque<Pass> passes_;  // ascending hosts; closed ones wait at the front to be removed
    std::size_t open_;
    std::uint64_t strays_;
    std::uint64_t dropped_;
};
