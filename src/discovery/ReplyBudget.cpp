#include "discovery/ReplyBudget.h"

#include <algorithm>

ReplyBudget::ReplyBudget(std::size_t bytes, std::size_t slots, std::size_t floor)
    : ownHalf_(bytes / 2),
      share_(std::min(bytes / 2, std::max(bytes / 2 / std::max<std::size_t>(slots, 1), floor))),
      shared_(bytes - bytes / 2),
      ownUsed_(0),
      sharedUsed_(0) {}

bool ReplyBudget::take(Account& account, std::size_t charge) {
    const std::lock_guard<std::mutex> guard(lock_);
    // The part within the pass's share comes out of the first half while that half has room.
    const std::size_t shareLeft = account.own < share_ ? share_ - account.own : 0;
    const std::size_t own = std::min({charge, shareLeft, ownHalf_ - ownUsed_});
    // Only the rest comes out of the common half.
    const std::size_t beyond = charge - own;
    if (beyond > shared_ - sharedUsed_) return false;
    ownUsed_ += own;
    sharedUsed_ += beyond;
    account.own += own;
    account.common += beyond;
    return true;
}

void ReplyBudget::give(Account& account, std::size_t charge) {
    const std::lock_guard<std::mutex> guard(lock_);
    const std::size_t common = std::min(charge, account.common);
    const std::size_t own = std::min(charge - common, account.own);
    account.common -= common;
    account.own -= own;
    sharedUsed_ -= common;
    ownUsed_ -= own;
}

std::size_t ReplyBudget::ownInUse() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return ownUsed_;
}

std::size_t ReplyBudget::sharedInUse() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return sharedUsed_;
}
