#include "discovery/ReplyQueue.h"

#include "discovery/ReplyBudget.h"
#include "net/ByteBuffer.h"

ReplyQueue::ReplyQueue(Limits limits)
    : limits_(limits),
      slot_(limits.datagrams == 0 ? limits.bytes : limits.bytes / limits.datagrams),
      budget_(nullptr),
      nextArrival_(0),
      count_(0),
      bytes_(0),
      dropped_(0),
      displaced_(0) {}

ReplyQueue::~ReplyQueue() { clear(); }

bool ReplyQueue::fits(std::size_t size, std::size_t charge) {
    if (count_ >= limits_.datagrams || size > limits_.bytes - bytes_) return false;
    return budget_ == nullptr || budget_->take(charged_, charge);
}

bool ReplyQueue::push(std::uint32_t sender, std::unique_ptr<ByteBuffer> datagram) {
    if (!datagram) return false;
    const std::size_t size = datagram->remaining();
    const std::size_t charge = ReplyBudget::chargeOf(size);
    // Larger than the whole room: displacing everyone else would not make it fit.
    if (size > limits_.bytes || limits_.datagrams == 0) {
        ++dropped_;
        return false;
    }
    const std::size_t weight = weightOf(charge);
    const auto own = senders_.find(sender);
    const std::size_t held = own == senders_.end() ? 0 : own->second.weight;
    while (!fits(size, charge)) {
        // The largest holder, the highest address among equals. None when the shared budget
        // is spent and this pass holds nothing.
        if (byHolding_.empty()) {
            ++dropped_;
            return false;
        }
        const auto [largest, top] = *byHolding_.rbegin();
        const Holding& holding = senders_.at(top);
        const std::size_t newest = weightOf(kept_.at(*holding.arrivals.rbegin()).charge);
        if (top == sender || held + weight > largest - newest) {
            ++dropped_;
            return false;
        }
        displaceNewestOf(top);
    }

    const std::uint64_t arrival = nextArrival_++;
    try {
        kept_.emplace(arrival, Kept{sender, charge, std::move(datagram)});
    } catch (...) {
        if (budget_ != nullptr) budget_->give(charged_, charge);  // it was taken by fits
        throw;
    }
    bytes_ += size;
    ++count_;
    Holding& holding = senders_[sender];
    if (holding.weight != 0) byHolding_.erase({holding.weight, sender});
    holding.weight += weight;
    holding.arrivals.insert(arrival);
    byHolding_.insert({holding.weight, sender});
    return true;
}

void ReplyQueue::displaceNewestOf(std::uint32_t sender) {
    const Holding& holding = senders_.at(sender);
    const auto kept = kept_.find(*holding.arrivals.rbegin());
    remove(kept);
    ++displaced_;
}

std::unique_ptr<ByteBuffer> ReplyQueue::remove(std::map<std::uint64_t, Kept>::iterator kept) {
    const std::uint32_t sender = kept->second.sender;
    const std::size_t charge = kept->second.charge;
    std::unique_ptr<ByteBuffer> datagram = std::move(kept->second.datagram);
    const auto holding = senders_.find(sender);
    byHolding_.erase({holding->second.weight, sender});
    holding->second.weight -= weightOf(charge);
    holding->second.arrivals.erase(kept->first);
    if (holding->second.arrivals.empty()) {
        senders_.erase(holding);
    } else {
        byHolding_.insert({holding->second.weight, sender});
    }
    kept_.erase(kept);
    --count_;
    bytes_ -= datagram->remaining();
    if (budget_ != nullptr) budget_->give(charged_, charge);
    return datagram;
}

ReplyQueue::Reply ReplyQueue::pop() {
    Reply oldest;
    if (kept_.empty()) return oldest;
    oldest.sender = kept_.begin()->second.sender;
    oldest.datagram = remove(kept_.begin());
    return oldest;
}

void ReplyQueue::clear() {
    if (budget_ != nullptr) budget_->give(charged_, charged_.held());
    kept_.clear();
    senders_.clear();
    byHolding_.clear();
    count_ = 0;
    bytes_ = 0;
}
