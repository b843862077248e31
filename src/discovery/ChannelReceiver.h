#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/SocketSet.h"

class AgentChannel;
class AgentRunnable;
class Thread;

// One receiving thread for any number of agent channels: it waits on all of their sockets at
// once and hands every datagram to the channel it came to, which passes it to its agent. A
// channel of its own (a configuration command, an agent opened alone) has one of these for
// itself; the passes of a discovery group share one, so that a group of hundreds of passes
// runs on one receiving thread instead of one per pass.
//
// Channels join before the thread starts and stay open until it has been joined: a handle
// closed under the waiting thread could go to another socket at once (Windows reuses handle
// values), so a channel's close halts the receiver first.
class ChannelReceiver {
public:
    ChannelReceiver();
    // Halts the thread if it runs.
    ~ChannelReceiver();
    ChannelReceiver(const ChannelReceiver&) = delete;
    ChannelReceiver& operator=(const ChannelReceiver&) = delete;

    // Before start() only: the channel, whose socket is open, is received from now on. Returns
    // its position among the receiver's channels, 0 for the first.
    std::size_t add(AgentChannel& channel);
    std::size_t channelCount() const { return channels_.size(); }
    // Starts the thread. Raises when it cannot run; the channels then receive nothing.
    void start();
    // Tells the thread to stop and wakes it, without waiting: datagrams arriving from here on
    // are never handed over. Best effort, never raises (it is reached from destructors).
    void stop() noexcept;
    // Stops the thread and waits for it to end; does nothing once it has ended or never ran.
    void halt() noexcept;
    bool isRunning() const { return running_; }

    // The longest the thread waits before it looks at the running flag again: the bound of a
    // stop whose wake-up datagram is lost.
    static constexpr std::uint32_t kWakeStepMs = 100;

private:
    std::uint32_t receiveLoop();
    void wake() noexcept;

    std::vector<AgentChannel*> channels_;
    SocketSet sockets_;
    std::atomic<bool> running_;
    std::unique_ptr<AgentRunnable> runnable_;
    std::unique_ptr<Thread> thread_;
};
