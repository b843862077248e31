#include "discovery/RangeReplyTable.h"

#include <algorithm>
#include <new>

#include "net/ByteBuffer.h"

RangeReplyTable::RangeReplyTable(ReplyBudget* budget, ReplyQueue::Limits limits)
    : budget_(budget), limits_(limits), open_(0), strays_(0), dropped_(0) {}

RangeReplyTable::~RangeReplyTable() = default;

RangeReplyTable::Pass* RangeReplyTable::find(std::uint32_t host) {
    const auto at = std::lower_bound(passes_.begin(), passes_.end(), host,
                                     [](const Pass& pass, std::uint32_t value) { return pass.host < value; });
    if (at == passes_.end() || at->host != host || at->closed) return nullptr;
    return &*at;
}

void RangeReplyTable::open(std::uint32_t host) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (find(host) != nullptr) return;
    if (passes_.empty() || passes_.back().host < host) {
        passes_.push_back(Pass{host, false, nullptr});
    } else {
        // Out of the run's order (not what a run does): kept sorted all the same.
        const auto at = std::lower_bound(passes_.begin(), passes_.end(), host,
                                         [](const Pass& pass, std::uint32_t value) { return pass.host < value; });
        if (at != passes_.end() && at->host == host) {
            at->closed = false;
        } else {
            passes_.insert(at, Pass{host, false, nullptr});
        }
    }
    ++open_;
}

std::unique_ptr<ReplyQueue> RangeReplyTable::close(std::uint32_t host) noexcept {
    const std::lock_guard<std::mutex> guard(lock_);
    Pass* pass = find(host);
    if (pass == nullptr) return nullptr;
    pass->closed = true;
    --open_;
    std::unique_ptr<ReplyQueue> replies = std::move(pass->replies);
    while (!passes_.empty() && passes_.front().closed) passes_.pop_front();
    return replies;
}

void RangeReplyTable::deliver(std::uint32_t sender, std::unique_ptr<ByteBuffer> datagram) noexcept {
    const std::lock_guard<std::mutex> guard(lock_);
    Pass* pass = find(sender);
    if (pass == nullptr) {
        ++strays_;
        return;
    }
    try {
        if (!pass->replies) {
            pass->replies = std::make_unique<ReplyQueue>(limits_);
            pass->replies->shareBudget(budget_);
        }
        if (!pass->replies->push(sender, std::move(datagram))) ++dropped_;
    } catch (...) {
        ++dropped_;  // std::bad_alloc: this datagram is lost, the socket goes on for the others
    }
}

std::size_t RangeReplyTable::openCount() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return open_;
}

std::uint64_t RangeReplyTable::strays() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return strays_;
}

std::uint64_t RangeReplyTable::dropped() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return dropped_;
}
