#pragma once

#include <cstdint>

// True for a receive error that concerns one datagram only, after which the socket goes on
// working: a datagram longer than the receive buffer (message size), or one of the two ICMP
// reports that Windows hands to the next receive on a UDP socket: the connection reset after a
// port-unreachable, the network reset after a TTL-exceeded (RFC 792). Any host or router on the
// way can cause them, so an agent drops that one failure and keeps receiving. (Every socket also
// asks the system not to report either; the rule holds where the system reports them anyway.)
inline bool concernsOneDatagram(std::uint32_t socketError) {
    constexpr std::uint32_t kMessageSize = 10040;      // WSAEMSGSIZE
    constexpr std::uint32_t kNetworkReset = 10052;     // WSAENETRESET
    constexpr std::uint32_t kConnectionReset = 10054;  // WSAECONNRESET
    return socketError == kMessageSize || socketError == kNetworkReset || socketError == kConnectionReset;
}
