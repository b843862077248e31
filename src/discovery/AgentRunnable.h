#pragma once

#include <cstdint>
#include <functional>

#include "os/Runnable.h"

// The work of an agent's receiving thread: the agent's receive loop.
class AgentRunnable : public Runnable {
public:
    explicit AgentRunnable(std::function<std::uint32_t()> receiveLoop) : receiveLoop_(std::move(receiveLoop)) {}
    std::uint32_t run() override { return receiveLoop_(); }

private:
    std::function<std::uint32_t()> receiveLoop_;
};
