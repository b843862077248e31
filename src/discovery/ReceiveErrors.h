#pragma once

#include <cstdint>

// True for a receive error that concerns one datagram only, after which the socket goes on
// working: a datagram longer than the receive buffer (message size), or the connection reset
// that a UDP socket reports after an ICMP port-unreachable. Any host on the subnet can cause
// either, so an agent drops that datagram and keeps receiving.
inline bool concernsOneDatagram(std::uint32_t socketError) {
    constexpr std::uint32_t kMessageSize = 10040;      // WSAEMSGSIZE
    constexpr std::uint32_t kConnectionReset = 10054;  // WSAECONNRESET
    return socketError == kMessageSize || socketError == kConnectionReset;
}
