#pragma once

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <memory>

class ByteBuffer;
class SocketAddress;

// A Windows Sockets socket. Every call goes through the socket library table. The system makes
// it blocking; the plug-in's own sockets, those of a discovery pass and of a configuration
// command, are made non-blocking by their channel (discovery/AgentChannel.cpp) and read one
// datagram at a time with UdpSocket::receiveAvailable once a wait on all of a group's sockets
// (SocketSet) finds them readable; none has a time-out of its own. A failed call on an open
// socket raises WinSockException("Socket") with the call's error code; once close() has begun,
// failures raise nothing (throwLastErrorUnlessClosed), so a thread blocked in a receive ends
// quietly when another thread closes the socket, and a send records the failure in its buffer.
class Socket {
public:
    virtual ~Socket() = 0;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    virtual void connect(const SocketAddress& address);
    // Send the buffer's content and record the outcome in it: auxCode the bytes sent, errorCode 0;
    // on a closed socket auxCode 0 and errorCode the call's code.
    virtual void send(ByteBuffer& buffer);
    virtual void sendTo(const SocketAddress& address, ByteBuffer& buffer);
    virtual void bind(const SocketAddress& address);
    virtual void listen(int backlog);
    // Datagrams leave at once, so there is never anything to flush; kept for stream sockets.
    virtual void flush();
    virtual void setNonBlocking(bool on);
    virtual void setBroadcast(bool on);
    // Marks the socket closed, then closes its handle; a second call does nothing more.
    virtual void close();
    // A new buffer with what was received, or null (here always; and once the socket is closed).
    virtual std::unique_ptr<ByteBuffer> receive();
    virtual std::unique_ptr<ByteBuffer> receiveFrom(SocketAddress& sender);
    // The end of a call that failed: raises WinSockException with the thread's last socket
    // error, read first, while the socket is open; once close() has begun the failure is the
    // close's (the system's code for a closed handle, or the code of a receive that the close
    // released): nothing is raised and the code is returned.
    std::uint32_t throwLastErrorUnlessClosed();
    virtual SOCKET getHandle() const;
    // Host order; 0 here.
    virtual std::uint16_t getLocalPort();
    virtual std::uint32_t getLocalAddress();
    virtual void shutdown(int how);
    virtual void setSendTimeout(std::uint32_t milliseconds);

protected:
    Socket();

    void setHandle(SOCKET handle) { handle_.store(handle); }
    bool isClosed() const { return closed_.load(); }
    // Checks a call's result; SOCKET_ERROR goes to throwLastErrorUnlessClosed().
    void check(int result);

private:
    void closeHandle();
    void recordSent(int result, ByteBuffer& buffer);

    // Read by the receiving thread while the owner closes the socket.
    std::atomic<SOCKET> handle_;
    std::atomic<bool> closed_;
};
