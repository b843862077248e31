#pragma once
// Discovery: finds adapters subnet by subnet, keeps one record per adapter port and lists
// them through filters.

#include <cstdint>
#include <list>
#include <string>

// The process-wide engine behind Discover and Enumerate.
class DiscoveryEngine {
public:
    DiscoveryEngine();
    virtual ~DiscoveryEngine();

    std::uint32_t discover(const std::string& parameters);
    std::uint32_t enumerate(std::list<std::string>& records, const std::string& filter);
};
