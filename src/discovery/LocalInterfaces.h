#pragma once

#include <cstdint>

struct hostent;

// The computer's own IPv4 addresses (from the host look-up of its own name) and, for each, the
// netmask of the interface that carries it (from the socket library's interface list).
// Every operation repeats the look-up: the host entry belongs to the socket library's
// per-thread storage and is valid only until the next look-up on the thread.
class LocalInterfaces {
public:
    LocalInterfaces();

    // Number of local addresses; 0 when the look-up fails.
    std::uint16_t count();
    // Host-order address of that index; false when the index is not below count().
    bool getAddress(std::uint16_t index, std::uint32_t& address);
    // Netmask of the interface that is up and carries the address; false (mask 0) when there
    // is none or a socket operation fails. The interface list is read whole, however many
    // addresses the host has (within the bound of fetchInterfaceList).
    bool getNetmask(std::uint16_t index, std::uint32_t& mask);
    // Address AND netmask.
    bool getSubnet(std::uint16_t index, std::uint32_t& subnet);
    // (NOT netmask) OR subnet.
    bool getBroadcast(std::uint16_t index, std::uint32_t& broadcast);

    // Bytes of one interface-list entry.
    static constexpr std::uint32_t kEntrySize = 76;

private:
    bool lookUp();

    // A copy of the four fields of the last host entry; the data they point to is not owned.
    char* officialName_;
    char** aliases_;
    std::int16_t addressType_;
    std::int16_t addressLength_;
    char** addresses_;
};
