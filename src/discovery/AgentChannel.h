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
// unreachable) is dropped and receiving goes on; the close of the socket, any other socket
// error, or a handler that raises ends the thread.
class AgentChannel {
public:
    // Called on the receiving thread, for each datagram that arrives while the channel is open.
    using Handler = std::function<void(std::unique_ptr<ByteBuffer>)>;

    AgentChannel();
    // Closes the channel if it is open.
    ~AgentChannel();
    AgentChannel(const AgentChannel&) = delete;
    AgentChannel& operator=(const AgentChannel&) = delete;

    // Creates the socket and starts the receiving thread. Raises when any step fails, leaving
    // the channel closed with nothing held.
    void open(Handler handler);
    // Closes the socket, which releases the receiving thread, waits for the thread to end and
    // releases everything. Datagrams arriving later are never seen.
    void close();
    bool isOpen() const { return socket_ != nullptr; }
    // Raises WinSockException when the send fails.
    void sendTo(const SocketAddress& target, ByteBuffer& buffer);

private:
    std::uint32_t receiveLoop();

    Handler handler_;
    std::unique_ptr<UdpSocket> socket_;
    std::atomic<bool> running_;
    std::unique_ptr<AgentRunnable> runnable_;
    std::unique_ptr<Thread> thread_;
};
