#include "discovery/ReplyBudget.h"

#include <algorithm>

ReplyBudget::ReplyBudget(std::size_t bytes, std::size_t passes)
    : share_(bytes / 2 / std::max<std::size_t>(passes, 1)), shared_(bytes - bytes / 2), sharedUsed_(0) {}

bool ReplyBudget::take(std::size_t held, std::size_t charge) {
    const std::size_t after = held + charge;
    if (after <= share_) return true;
    // Only the part beyond the pass's own share comes out of the common half.
    const std::size_t beyond = std::min(charge, after - share_);
    if (beyond > shared_ - sharedUsed_) return false;
    sharedUsed_ += beyond;
    return true;
}

void ReplyBudget::giveBack(std::size_t held, std::size_t charge) {
    // What the pass held beyond its share came out of the common half; only that part returns.
    const std::size_t beyond = held > share_ ? std::min(charge, held - share_) : 0;
    sharedUsed_ -= std::min(beyond, sharedUsed_);
}
