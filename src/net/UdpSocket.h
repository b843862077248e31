#pragma once

#include "net/Socket.h"

// An IPv4 UDP socket: the one socket the plug-in creates. Each receive takes one datagram.
class UdpSocket : public Socket {
public:
    // Raises WinSockException when the system gives no socket. The socket is not inherited by
    // child processes, and does not report ICMP port-unreachable and TTL-exceeded messages to its
    // receives where the system allows that.
    UdpSocket();
    ~UdpSocket() override;

    // Up to 4096 bytes.
    std::unique_ptr<ByteBuffer> receive() override;
    // One datagram of up to 8192 bytes; a longer one raises with the system's message-size error.
    std::unique_ptr<ByteBuffer> receiveFrom(SocketAddress& sender) override;
    // On a non-blocking socket: the datagram that waits, as receiveFrom takes it, or null when
    // none waits. Raises as receiveFrom does on any other error.
    std::unique_ptr<ByteBuffer> receiveAvailable(SocketAddress& sender);
    // Asks the system for a receive buffer of that many bytes (it may grant less).
    void setReceiveBufferSize(std::uint32_t bytes);
    // True when a datagram (or an error of one) waits to be received; false when none came
    // within the time. Raises WinSockException when the wait itself fails.
    bool waitReadable(std::uint32_t milliseconds);
    std::uint16_t getLocalPort() override;
    std::uint32_t getLocalAddress() override;

    static constexpr int kReceiveSize = 4096;
    static constexpr int kReceiveFromSize = 8192;

private:
    SocketAddress localAddress();
};
