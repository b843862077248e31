#pragma once

#include <cstdint>

// The UDP port adapters listen on for discovery queries (the multicast DNS port, RFC 6762
// section 3), for every subnet a pass searches, local or remote.
constexpr std::uint16_t kDiscoveryPort = 5353;
