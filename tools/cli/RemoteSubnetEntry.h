#pragma once

#include <string>

// One --remote value as an entry of a RemoteSubnets value: ADDR:MASK followed by ";", both
// dotted and without leading zeros. Discover and RegisterRemoteSubnets read the same form.
class RemoteSubnetEntry {
public:
    // ADDR/MASK, ADDR:MASK (the mask dotted or a prefix length 1 to 32) or ADDR alone (one
    // host, mask 255.255.255.255). Throws UsageError for anything else.
    static std::string parse(const std::string& subnet);
};
