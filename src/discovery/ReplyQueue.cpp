#include "discovery/ReplyQueue.h"

#include "discovery/ReplyBudget.h"
#include "net/ByteBuffer.h"

ReplyQueue::ReplyQueue(Limits limits)
    : limits_(limits), budget_(nullptr), count_(0), bytes_(0), dropped_(0) {}

ReplyQueue::~ReplyQueue() { clear(); }

bool ReplyQueue::push(std::unique_ptr<ByteBuffer> datagram) {
    if (!datagram) return false;
    const std::size_t size = datagram->remaining();
    if (count_ >= limits_.datagrams || size > limits_.bytes - bytes_ ||
        (budget_ != nullptr && !budget_->take(charged_, ReplyBudget::chargeOf(size)))) {
        ++dropped_;
        return false;
    }
    try {
        datagrams_.push_back(std::move(datagram));
    } catch (...) {
        if (budget_ != nullptr) budget_->give(charged_, ReplyBudget::chargeOf(size));
        throw;
    }
    bytes_ += size;
    ++count_;
    return true;
}

std::unique_ptr<ByteBuffer> ReplyQueue::pop() {
    if (datagrams_.empty()) return nullptr;
    std::unique_ptr<ByteBuffer> oldest = std::move(datagrams_.front());
    datagrams_.pop_front();
    --count_;
    bytes_ -= oldest->remaining();
    if (budget_ != nullptr) budget_->give(charged_, ReplyBudget::chargeOf(oldest->remaining()));
    return oldest;
}

void ReplyQueue::clear() {
    if (budget_ != nullptr) budget_->give(charged_, charged_.held());
    datagrams_.clear();
    count_ = 0;
    bytes_ = 0;
}
