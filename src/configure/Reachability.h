#pragma once

#include <cstdint>

// How long isReachable gives the ping process: a settle sleep after starting it, then the
// longest wait for it to end.
struct PingSettings {
    std::uint32_t settleMs = 1000;
    std::uint32_t waitMs = 2000;
};

// Whether the host-order address answers one ping: the system's ping command, started as a
// detached process with an 8-second reply time-out, must end within settleMs + waitMs. A machine
// whose first local address is 127.0.0.1 has no network, and nothing is pinged. Never raises.
bool isReachable(const PingSettings& settings, std::uint32_t address);
