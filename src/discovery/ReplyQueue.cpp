#include "discovery/ReplyQueue.h"

#include "net/ByteBuffer.h"

ReplyQueue::ReplyQueue(Limits limits) : limits_(limits), count_(0), bytes_(0), dropped_(0) {}

ReplyQueue::~ReplyQueue() = default;

bool ReplyQueue::push(std::unique_ptr<ByteBuffer> datagram) {
    if (!datagram) return false;
    const std::size_t size = datagram->remaining();
    if (count_ >= limits_.datagrams || size > limits_.bytes - bytes_) {
        ++dropped_;
        return false;
    }
    bytes_ += size;
    datagrams_.push_back(std::move(datagram));
    ++count_;
    return true;
}

std::unique_ptr<ByteBuffer> ReplyQueue::pop() {
    if (datagrams_.empty()) return nullptr;
    std::unique_ptr<ByteBuffer> oldest = std::move(datagrams_.front());
    datagrams_.pop_front();
    --count_;
    bytes_ -= oldest->remaining();
    return oldest;
}

void ReplyQueue::clear() {
    datagrams_.clear();
    count_ = 0;
    bytes_ = 0;
}
