#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The tagged parameter text of one pass: BROADCASTADDRESS, IPNETMASK and IPPORT, in that order.
std::string makeSubnetText(std::uint32_t target, std::uint32_t mask, std::uint16_t port);

// The targets of one discovery run (host-order addresses), each with its subnet text; one entry
// per target, iterated in ascending order of the target.
class SubnetTable {
public:
    // Stores the subnet text under the target, replacing an entry with the same target.
    void addSubnet(std::uint32_t target, std::uint32_t mask, std::uint16_t port);
    // Copies every entry of the other table, replacing entries with the same target.
    void addAll(const SubnetTable& other);
    void clear() { subnets_.clear(); }
    bool empty() const { return subnets_.empty(); }
    std::vector<std::uint32_t> targets() const;
    // The subnet text of a target, or empty text when the target is not in the table.
    std::string textOf(std::uint32_t target) const;
    // The entry with the lowest target at or above `from` (0 to 2^32, the last past every
    // target) and its mask. False when there is none; `target` and `mask` are then unchanged.
    bool entryFrom(std::uint64_t from, std::uint32_t& target, std::uint32_t& mask) const;

private:
    struct Entry {
        std::uint32_t mask;
        std::string text;
    };
    std::map<std::uint32_t, Entry> subnets_;
};
