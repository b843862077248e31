#include "discovery/DiscoveryEngine.h"

DiscoveryEngine::DiscoveryEngine() = default;

DiscoveryEngine::~DiscoveryEngine() = default;

std::uint32_t DiscoveryEngine::discover(const std::string&) { return 0; }

std::uint32_t DiscoveryEngine::enumerate(std::list<std::string>& records, const std::string&) {
    records.clear();
    return 0;
}
