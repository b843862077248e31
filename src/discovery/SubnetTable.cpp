#include "discovery/SubnetTable.h"

#include "text/NumberText.h"
#include "text/TaggedText.h"
#include "text/TextBuilder.h"

std::string makeSubnetText(std::uint32_t target, std::uint32_t mask, std::uint16_t port) {
    std::string text;
    setTagValue(text, "BROADCASTADDRESS", addressToText(target));
    setTagValue(text, "IPNETMASK", addressToText(mask));
    setTagValue(text, "IPPORT", TextBuilder(std::int32_t{port}, 10).str());
    return text;
}

void SubnetTable::addSubnet(std::uint32_t target, std::uint32_t mask, std::uint16_t port) {
    subnets_[target] = Entry{mask, makeSubnetText(target, mask, port)};
}

void SubnetTable::addAll(const SubnetTable& other) {
    // Assignment lets the other table's text win; insert would keep the existing one.
    for (const auto& entry : other.subnets_) subnets_[entry.first] = entry.second;
}

std::vector<std::uint32_t> SubnetTable::targets() const {
    std::vector<std::uint32_t> result;
    result.reserve(subnets_.size());
    for (const auto& entry : subnets_) result.push_back(entry.first);
    return result;
}

std::string SubnetTable::textOf(std::uint32_t target) const {
    const auto found = subnets_.find(target);
    return found == subnets_.end() ? std::string() : found->second.text;
}

bool SubnetTable::entryFrom(std::uint64_t from, std::uint32_t& target, std::uint32_t& mask) const {
    if (from > 0xFFFFFFFFu) return false;
    const auto found = subnets_.lower_bound(static_cast<std::uint32_t>(from));
    if (found == subnets_.end()) return false;
    target = found->first;
    mask = found->second.mask;
    return true;
}
