#include "net/UdpSocket.h"

#include "net/ByteBuffer.h"
#include "net/SocketAddress.h"
#include "net/WinSockException.h"
#include "settings/IpLibrary.h"

UdpSocket::UdpSocket() {
    const SOCKET handle = IpLibrary::getInstance()->socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle == INVALID_SOCKET) throwLastError();
    setHandle(handle);
}

UdpSocket::~UdpSocket() = default;

std::unique_ptr<ByteBuffer> UdpSocket::receive() {
    char bytes[kReceiveSize];
    const int result = IpLibrary::getInstance()->recv(getHandle(), bytes, kReceiveSize, 0);
    if (result == SOCKET_ERROR) {
        throwLastError();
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
        throwLastError();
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
        throw WinSockException("Socket", static_cast<std::uint32_t>(code), std::string(), 0);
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
    if (IpLibrary::getInstance()->getsockname(getHandle(), local.bytes(), &length) == SOCKET_ERROR) throwLastError();
    return local;
}

std::uint16_t UdpSocket::getLocalPort() { return localAddress().port(); }

std::uint32_t UdpSocket::getLocalAddress() { return localAddress().address(); }
