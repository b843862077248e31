#pragma once

#include <cstdint>

// The UDP port adapters listen on for discovery queries, that of multicast DNS (RFC 6762),
// for every subnet a pass searches, local or remote. Queries leave from a port of the
// system's choice, so the answers come back to that port (RFC 6762, 6.7).
constexpr std::uint16_t kDiscoveryPort = 5353;
