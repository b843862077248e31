#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/SocketSet.h"
#include "os/CriticalSection.h"

class AgentChannel;
class AgentRunnable;
class ByteBuffer;
class Thread;
class UdpSocket;

// One receiving thread for any number of agent channels: it waits on all of their sockets at
// once and hands every datagram to the channel it came to, which passes it to its agent. A
// channel of its own (a configuration command, an agent opened alone) has one of these for
// itself; the passes of a run's window share one, so that a window of hundreds of passes runs
// on one receiving thread instead of one per pass.
//
// Channels come and go while the thread runs. Windows hands a freed handle value to the next
// socket at once, so a handle closed while the thread may still wait on it could leave the
// thread reading another socket's datagrams as this channel's. A channel that leaves therefore
// hands its socket to the receiver, and the socket is closed by the receiving thread itself,
// between two waits, once it is out of the set (or at once when no thread runs). A removal
// waits only for a burst on that channel to end: from its return on the channel is handed
// nothing.
//
// The thread waits in steps of kWakeStepMs and has a socket of its own on loopback, to which a
// change or a stop sends one datagram that ends the wait at once.
class ChannelReceiver {
public:
    ChannelReceiver();
    // Halts the thread if it runs and closes every socket it was handed.
    ~ChannelReceiver();
    ChannelReceiver(const ChannelReceiver&) = delete;
    ChannelReceiver& operator=(const ChannelReceiver&) = delete;

    // Before or after start(), from any thread but the receiving one: the channel, whose socket
    // is open, is received from now on (a running thread takes it up at once). Returns how many
    // channels the receiver held before it. Raises an Exception with WSAEMFILE when kMaxChannels
    // are held (the channel is then not received, as when the system has no socket left),
    // std::bad_alloc when memory is out.
    std::size_t add(AgentChannel& channel);
    // From any thread but the receiving one; never raises and needs no memory (it is reached
    // from destructors): the channel is handed no datagram from the return on, and its socket,
    // taken out of `socket` here (while no burst reads it), is closed once no thread can wait on
    // it any more. A channel that was never added only has its socket closed.
    void remove(AgentChannel& channel, std::unique_ptr<UdpSocket>& socket) noexcept;
    std::size_t channelCount() const;
    // Starts the thread. Raises when it cannot run or its wake-up socket cannot be made; the
    // channels then receive nothing until a later start succeeds.
    void start();
    // Tells the thread to stop and wakes it, without waiting: datagrams arriving from here on
    // are never handed over. Best effort, never raises (it is reached from destructors).
    void stop() noexcept;
    // Stops the thread and waits for it to end; does nothing once it has ended or never ran.
    // Sockets handed over are closed here.
    void halt() noexcept;
    // True while the thread is to receive (started, not stopped, its wait has not failed).
    bool isRunning() const { return running_; }

    // A window's 1,024 passes with sockets of their own and the few sockets of its range passes.
    static constexpr std::size_t kMaxChannels = SocketSet::kMaxSockets - 1;
    // The longest the thread waits before it looks at the running flag again: the bound of a
    // stop whose wake-up datagram is lost.
    static constexpr std::uint32_t kWakeStepMs = 100;

private:
    struct Member {
        AgentChannel* channel;       // null once removed
        std::unique_ptr<UdpSocket> leaving;  // a removed channel's socket, closed by the thread
        bool ended;                  // receiving on it ended (an error, a handler that raised)
    };

    std::uint32_t receiveLoop();
    // On the thread, between waits, after a change: closes the sockets of removed channels and
    // makes the set of the members left.
    void takeChanges(std::vector<std::unique_ptr<UdpSocket>>& closing);
    void readWakeUps() noexcept;
    void wake() noexcept;
    // With no thread: closes the sockets of removed channels.
    void closeRemoved() noexcept;

    mutable CriticalSection lock_;
    // Under lock_: every member, in an array that never moves (room for kMaxChannels is
    // reserved), so a removal writes in place without allocating.
    std::vector<Member> members_;
    bool changed_;
    // Under lock_: the thread runs and may wait on members' sockets.
    bool threadActive_;

    // The thread's own: the set it waits on, rebuilt from members_ after a change; position p
    // is members_[p], the last position the wake-up socket.
    SocketSet sockets_;
    std::unique_ptr<UdpSocket> wakeSocket_;
    std::uint16_t wakePort_;
    // The wake-up datagram, made with the socket: a stop is reached from destructors and must
    // not allocate.
    std::unique_ptr<ByteBuffer> wakeDatagram_;
    std::atomic<bool> wakePending_;

    std::atomic<bool> running_;
    std::unique_ptr<AgentRunnable> runnable_;
    std::unique_ptr<Thread> thread_;
};
