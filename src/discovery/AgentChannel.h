#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class AgentRunnable;
class ByteBuffer;
class SocketAddress;
class Thread;
class UdpSocket;

// What both agents own: a UDP socket with broadcast enabled, bound to any local address and a
// port of the system's choice, and a thread that receives on it and hands every datagram to the
// agent. A datagram whose receive fails on its own account (too long, or a reset after a port
// unreachable) is dropped and receiving goes on; a close, any other socket error, or a handler
// that raises (anything at all) ends the thread.
//
// The socket's handle stays open until the thread has been joined. Windows hands a freed handle
// value to the next socket at once, so a handle closed under a thread that is about to receive
// could leave that thread waiting on a socket of someone else, and the close waiting on it. The
// socket is therefore non-blocking: the thread reads what waits, waits for more in short steps
// and looks at the running flag between them, and a close wakes it at once with a datagram to
// the channel's own port on loopback.
class AgentChannel {
public:
    // Called on the receiving thread, for each datagram that arrives while the channel is open.
    using Handler = std::function<void(std::unique_ptr<ByteBuffer>)>;

    AgentChannel();
    // Closes the channel if it is open.
    ~AgentChannel();
    AgentChannel(const AgentChannel&) = delete;
    AgentChannel& operator=(const AgentChannel&) = delete;

    // Creates the socket (non-blocking, with a receive buffer large enough for a burst of
    // replies) and starts the receiving thread. Raises when any step fails, leaving
    // the channel closed with nothing held.
    void open(Handler handler);
    // Tells the receiving thread to stop and wakes it, without waiting for it; datagrams
    // arriving from here on are never handed over. Does nothing while the channel is closed.
    // Never raises: the wake-up is best effort.
    void stop() noexcept;
    // Stops the receiving thread, waits for it to end, then closes the socket and releases
    // everything. Datagrams arriving later are never seen. Never raises, so that it may run in
    // destructors, also while an exception unwinds them.
    void close() noexcept;
    bool isOpen() const { return socket_ != nullptr; }
    // The port the system chose for the socket; 0 while the channel is closed.
    std::uint16_t localPort() const;
    // Raises WinSockException when the send fails.
    void sendTo(const SocketAddress& target, ByteBuffer& buffer);

    // The longest the receiving thread waits before it looks at the running flag again: the
    // bound of a close whose wake-up datagram is lost.
    static constexpr std::uint32_t kWakeStepMs = 100;

private:
    std::uint32_t receiveLoop();
    void receiveOne();
    void wakeReceiver() noexcept;

    Handler handler_;
    std::unique_ptr<UdpSocket> socket_;
    std::atomic<bool> running_;
    // The socket's own port, taken once it is bound: where a close sends its wake-up.
    std::uint16_t port_;
    // The wake-up datagram (one zero byte), made at open so that a close allocates nothing.
    std::unique_ptr<ByteBuffer> wake_;
    std::unique_ptr<AgentRunnable> runnable_;
    std::unique_ptr<Thread> thread_;
};
