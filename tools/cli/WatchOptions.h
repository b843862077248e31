#pragma once

#include <cstdint>
#include <string>

// The options of watch besides the discovery options: when an adapter port counts as gone,
// the pause between rounds and, for scripts, a number of rounds after which it ends by itself.
// Every setter throws UsageError for a bad value.
class WatchOptions {
public:
    void setGone(const std::string& rounds);           // 1 to 1000000 rounds without an answer
    void setInterval(const std::string& milliseconds); // 0 to 2147483647
    void setRounds(const std::string& rounds);         // 1 to 2147483647

    unsigned goneAfter() const { return goneAfter_; }
    std::uint32_t intervalMs() const { return intervalMs_; }
    std::uint32_t rounds() const { return rounds_; }  // 0: until stopped

private:
    unsigned goneAfter_ = 2;  // one lost answer does not make a port flap
    std::uint32_t intervalMs_ = 0;
    std::uint32_t rounds_ = 0;
};
