#include "discovery/SenderAdapterLimit.h"

SenderAdapterLimit::SenderAdapterLimit(std::size_t perSender, std::size_t total)
    : perSender_(perSender), total_(total), remembered_(0), refused_(0) {}

bool SenderAdapterLimit::admits(std::uint32_t sender, std::string_view macuaa) {
    std::set<std::string, std::less<>>& named = adapters_[sender];
    if (named.find(macuaa) != named.end()) return true;
    if (named.size() >= perSender_ || remembered_ >= total_) {
        if (named.empty()) adapters_.erase(sender);  // nothing remembered for a refused sender
        ++refused_;
        return false;
    }
    named.emplace(macuaa);
    ++remembered_;
    return true;
}
