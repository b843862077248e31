#include "net/UdpSocket.h"

#include <mswsock.h>

#include <initializer_list>

#include "net/ByteBuffer.h"
#include "net/SocketAddress.h"
#include "net/WinSockException.h"
#include "settings/IpLibrary.h"

// The two ICMP reports of a UDP socket. The headers differ: mingw-w64 declares only the first,
// in mswsock.h; the Windows SDK declares both in mstcpip.h, which needs more of the SDK's
// headers and is not included. Where missing, they are defined with Windows's values
// (IOC_IN | IOC_VENDOR | 12 and 15).
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif
#ifndef SIO_UDP_NETRESET
#define SIO_UDP_NETRESET _WSAIOW(IOC_VENDOR, 15)
#endif

namespace {

// Windows hands an ICMP port-unreachable or TTL-exceeded that a datagram of the socket drew to
// the socket's next receive, which then fails with WSAECONNRESET or WSAENETRESET (Microsoft
// KB 263823); the datagrams behind it stay queued. A broadcast query can draw either from any
// host or router, so both reports are turned off. A failure of the call is ignored: a system
// that refuses it (Wine refuses the second) keeps its reports, and the receiving agents then
// drop that one failed receive and go on.
void turnOffIcmpReports(const IpLibrary& ip, SOCKET handle) {
    for (const DWORD code : {static_cast<DWORD>(SIO_UDP_CONNRESET), static_cast<DWORD>(SIO_UDP_NETRESET)}) {
        BOOL report = FALSE;
        DWORD returned = 0;
        ip.WSAIoctl(handle, code, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    }
}

// Sockets are inheritable by default on Windows: a child process that the host starts with
// inheritance while a pass runs would keep the socket, and with it the port, after the pass.
// WSA_FLAG_NO_HANDLE_INHERIT makes the socket uninheritable from its creation on (Windows 7 SP1
// and later); WSA_FLAG_OVERLAPPED gives it the attributes that socket() gives. A system without
// the flag refuses it with WSAEINVAL: there the socket comes from socket() and loses its
// inheritance at once. That leaves a moment in which a child could still get it, and behind a
// layered provider it may not reach the base handle; its failure is ignored, since the socket
// works all the same.
SOCKET createUninheritable(const IpLibrary& ip) {
    SOCKET handle = ip.WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                  WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle != INVALID_SOCKET) return handle;
    const int refused = ip.WSAGetLastError();
    if (refused != WSAEINVAL) throwSocketError(refused);
    handle = ip.socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle == INVALID_SOCKET) throwSocketError(ip.WSAGetLastError());
    ::SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
    return handle;
}

}  // namespace

UdpSocket::UdpSocket() {
    const IpLibrary* ip = IpLibrary::getInstance();
    const SOCKET handle = createUninheritable(*ip);
    setHandle(handle);
    turnOffIcmpReports(*ip, handle);
}

UdpSocket::~UdpSocket() = default;

std::unique_ptr<ByteBuffer> UdpSocket::receive() {
    char bytes[kReceiveSize];
    const int result = IpLibrary::getInstance()->recv(getHandle(), bytes, kReceiveSize, 0);
    if (result == SOCKET_ERROR) {
        throwLastErrorUnlessClosed();
        return nullptr;
    }
    return std::make_unique<ByteBuffer>(bytes, static_cast<std::uint32_t>(result));
}

std::unique_ptr<ByteBuffer> UdpSocket::receiveFrom(SocketAddress& sender) {
    char bytes[kReceiveFromSize];  // only the received bytes are read
    int senderLength = sender.length();
    const int result =
        IpLibrary::getInstance()->recvfrom(getHandle(), bytes, kReceiveFromSize, 0, sender.bytes(), &senderLength);
    if (result == SOCKET_ERROR) {
        // Closed by another thread: the wait ends without a buffer and without an error.
        throwLastErrorUnlessClosed();
        return nullptr;
    }
    return std::make_unique<ByteBuffer>(bytes, static_cast<std::uint32_t>(result));
}

std::unique_ptr<ByteBuffer> UdpSocket::receiveAvailable(SocketAddress& sender) {
    char bytes[kReceiveFromSize];  // only the received bytes are read
    int senderLength = sender.length();
    const IpLibrary* ip = IpLibrary::getInstance();
    const int result = ip->recvfrom(getHandle(), bytes, kReceiveFromSize, 0, sender.bytes(), &senderLength);
    if (result == SOCKET_ERROR) {
        const int code = ip->WSAGetLastError();
        if (code == WSAEWOULDBLOCK || isClosed()) return nullptr;
        throwSocketError(code);
    }
    return std::make_unique<ByteBuffer>(bytes, static_cast<std::uint32_t>(result));
}

void UdpSocket::setReceiveBufferSize(std::uint32_t bytes) {
    const int value = static_cast<int>(bytes);
    check(IpLibrary::getInstance()->setsockopt(getHandle(), SOL_SOCKET, SO_RCVBUF,
                                               reinterpret_cast<const char*>(&value), static_cast<int>(sizeof value)));
}

bool UdpSocket::waitReadable(std::uint32_t milliseconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(getHandle(), &readable);
    timeval limit;
    limit.tv_sec = static_cast<long>(milliseconds / 1000);
    limit.tv_usec = static_cast<long>(milliseconds % 1000) * 1000;
    // One socket in the set: a positive count means it is the one that is readable.
    const int result = IpLibrary::getInstance()->select(0, &readable, nullptr, nullptr, &limit);
    check(result);
    return result > 0;
}

SocketAddress UdpSocket::localAddress() {
    SocketAddress local;
    int length = local.length();
    if (IpLibrary::getInstance()->getsockname(getHandle(), local.bytes(), &length) == SOCKET_ERROR) {
        throwLastErrorUnlessClosed();
    }
    return local;
}

std::uint16_t UdpSocket::getLocalPort() { return localAddress().port(); }

std::uint32_t UdpSocket::getLocalAddress() { return localAddress().address(); }
