/*
 * Turns the texts of watch's options into numbers. The setters share one strict parser and differ
 * in range and wording; a rejected text leaves the earlier value in place, since the parser throws
 * before the assignment.
 */
#include "WatchOptions.h"

#include "UsageError.h"

namespace {

// A decimal number from `low` to `high`, or UsageError naming the option.
std::uint32_t number(const std::string& text, std::uint32_t low, std::uint32_t high, const char* option,
                     const char* what) {
    std::uint64_t value = 0;
    // Ten digits are enough for any 32-bit limit, and 9999999999 still fits in 64 bits, so value
    // cannot overflow. Signs, blanks and an empty text are refused.
    bool valid = !text.empty() && text.size() <= 10;
    for (char c : text) {
        if (c < '0' || c > '9') valid = false;
        if (valid) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!valid || value < low || value > high) {
        throw UsageError(std::string(option) + " takes " + what + " from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

void WatchOptions::setGone(const std::string& rounds) {
    goneAfter_ = number(rounds, 1, 1000000, "--gone", "a number of rounds");
}

void WatchOptions::setInterval(const std::string& milliseconds) {
    intervalMs_ = number(milliseconds, 0, 2147483647u, "--interval", "a number of milliseconds");
}

void WatchOptions::setRounds(const std::string& rounds) {
    // 0 is refused here because a stored 0 means no limit.
    rounds_ = number(rounds, 1, 2147483647u, "--rounds", "a number of rounds");
}
