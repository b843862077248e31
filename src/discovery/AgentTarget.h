#pragma once

#include <cstdint>
#include <string>

// Where an agent sends: read from its parameter text (BROADCASTADDRESS, IPPORT, IPNETMASK).
// Absent or invalid addresses read as 255.255.255.255; a port that cannot be read is 0.
struct AgentTarget {
    std::uint32_t address;  // host order
    std::uint16_t port;
    std::uint32_t netmask;  // host order
    std::uint32_t subnet() const { return address & netmask; }
};

AgentTarget readAgentTarget(const std::string& parameters);
