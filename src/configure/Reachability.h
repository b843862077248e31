#pragma once

#include <cstdint>
#include <string>

// How long isReachable gives the ping process: a settle sleep after starting it, then the
// longest wait for it to end.
struct PingSettings {
    std::uint32_t settleMs = 1000;
    std::uint32_t waitMs = 2000;
};

// The full path of the system's ping program: the system folder followed by "\ping.exe"; empty
// when the system folder cannot be read.
std::string systemPing();

// Whether the host-order address answers one ping: the system's ping program (systemPing, never
// one found by a search of folders) with the command line "ping -w 8000 -n 1 ADDRESS", started
// as a detached process, must end within settleMs + waitMs. A machine whose first local address
// is 127.0.0.1 has no network, and nothing is pinged. Never raises.
bool isReachable(const PingSettings& settings, std::uint32_t address);
