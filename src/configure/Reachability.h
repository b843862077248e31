#pragma once

#include <cstdint>

class IcmpLibrary;

// How long isReachable waits for the reply to its one echo request.
struct PingSettings {
    std::uint32_t waitMs = 3000;
};

// Whether the host-order address is in use: it answers one ICMP echo request (RFC 792) of the
// system's echo API. A machine whose first local address is 127.0.0.1 has no network, and
// nothing is sent. When the echo API cannot be had the address counts as free. Never raises.
//
// A host that drops echo requests (Windows Firewall does by default) counts as free too: only
// an ARP probe would find it, and that is not asked for here.
bool isReachable(const PingSettings& settings, std::uint32_t address);

// The echo alone, through `icmp` (null: the echo API cannot be had, and the address counts as
// free): one request with no event and no APC routine, so that the call returns with the reply
// or after settings.waitMs. True exactly when a reply with status IP_SUCCESS comes from the
// address itself; a "destination unreachable" that a router or the local stack reports, a time-
// out or a failed call all answer false.
bool answersEcho(const IcmpLibrary* icmp, const PingSettings& settings, std::uint32_t address);
