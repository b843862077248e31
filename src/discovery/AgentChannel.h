#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class ByteBuffer;
class ChannelReceiver;
class SocketAddress;
class UdpSocket;

// What both agents own: a UDP socket with broadcast enabled, bound to any local address and a
// port of the system's choice, and a receiving thread that hands every datagram to the agent,
// with the address of its sender. The thread is the channel's own, or the one that the
// channels of a run's window share (see ChannelReceiver). A datagram whose receive fails on its
// own account (too long, or a reset after an ICMP error) is dropped and receiving goes on; a
// close, any other socket error, or a handler that raises (anything at all) ends receiving on
// this channel.
//
// The socket's handle is never closed while a receiving thread may still wait on it. Windows
// hands a freed handle value to the next socket at once, so a handle closed under a thread
// that is about to receive could leave that thread reading someone else's socket. A channel of
// its own joins its thread before the close; a channel of a shared receiver hands its socket to
// the receiver, whose thread closes it between two waits. The socket is non-blocking: the
// thread reads what waits and waits for more in short steps.
class AgentChannel {
public:
    // Called on the receiving thread, for each datagram that arrives while the channel is open,
    // with the IPv4 address (host order) of the host that sent it.
    using Handler = std::function<void(std::uint32_t senderAddress, std::unique_ptr<ByteBuffer> datagram)>;

    AgentChannel();
    // Closes the channel if it is open.
    ~AgentChannel();
    AgentChannel(const AgentChannel&) = delete;
    AgentChannel& operator=(const AgentChannel&) = delete;

    // Creates the socket (non-blocking, with a receive buffer large enough for a burst of
    // replies) and starts a receiving thread of its own. Raises when any step fails, leaving
    // the channel closed with nothing held.
    void open(Handler handler);
    // Creates the socket and has the shared receiver receive for it, at once when it runs, else
    // once it starts. A channel that joins a receiver holding fewer than kLargeBufferChannels
    // channels asks for the large receive buffer, a later one for a smaller one. Raises as
    // open(handler) does.
    void open(Handler handler, ChannelReceiver& receiver);
    // Tells the receiving thread to stop and wakes it, without waiting for it; datagrams
    // arriving from here on are never handed over. With a shared receiver this stops the whole
    // window's receiving. Does nothing while the channel is closed. Never raises.
    void stop() noexcept;
    // Ends receiving and releases everything; datagrams arriving later are never seen. A
    // channel of its own stops its thread, waits for it, then closes the socket; a channel of a
    // shared receiver leaves it (the others go on receiving), and no datagram reaches its
    // handler from the return on. Never raises, needs no memory.
    void close() noexcept;
    bool isOpen() const { return socket_ != nullptr; }
    // The port the system chose for the socket; 0 while the channel is closed.
    std::uint16_t localPort() const;
    // Raises WinSockException when the send fails.
    void sendTo(const SocketAddress& target, ByteBuffer& buffer);

    // For the receiver: the open socket.
    UdpSocket& socket() { return *socket_; }
    // For the receiver, on its thread: reads up to kBurst datagrams that wait and hands them
    // over while `running` holds. False when receiving on this channel has ended.
    bool receiveWaiting(const std::atomic<bool>& running);
    // The receive buffer asked for by each of the first channels of a receiver, and by the
    // others: a window of 1,024 sockets then asks for 64 x 1 MiB + 960 x 256 KiB = 304 MiB of
    // the system's buffers instead of 1 GiB. 1 MiB is room for a burst of over a thousand
    // replies while the thread is busy elsewhere, and yet, filled by a flood, it is read well
    // within a time-out: the system hands the datagrams over in order of arrival, so an
    // adapter's answer that came after a flood waits behind what the buffer holds of it. Linux
    // (under Wine) counts a small datagram as about 400 bytes of the buffer, and Wine takes
    // about 0.1 ms a receive, so 4 MiB held 10,000 of them, read in over a second, longer than
    // the service's time-out; 1 MiB holds 2,500, read in about a quarter of a second.
    static constexpr std::uint32_t kLargeReceiveBuffer = 1u << 20;
    static constexpr std::uint32_t kSmallReceiveBuffer = 256u << 10;
    static constexpr std::size_t kLargeBufferChannels = 64;
    // Datagrams read from one socket before the receiver turns to the next readable one, so
    // that a flood on one pass does not hold up the others' answers.
    static constexpr int kBurst = 64;

private:
    void createSocket();
    void closeSocket() noexcept;

    Handler handler_;
    std::unique_ptr<UdpSocket> socket_;
    // The socket's own port, taken once it is bound.
    std::uint16_t port_;
    // The receiver of this channel alone, when it has no shared one.
    std::unique_ptr<ChannelReceiver> ownReceiver_;
    ChannelReceiver* receiver_;
};
