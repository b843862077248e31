#include "net/Socket.h"

#include "net/ByteBuffer.h"
#include "net/SocketAddress.h"
#include "net/WinSockException.h"
#include "settings/IpLibrary.h"

namespace {

// Options and modes take their flag as a 32-bit 0 or 1.
DWORD flagValue(bool on) { return on ? 1u : 0u; }

}  // namespace

Socket::Socket() : handle_(INVALID_SOCKET), closed_(false) {}

Socket::~Socket() {
    // Same order as in close(). After an earlier close() the handle is already INVALID_SOCKET and
    // nothing is closed again.
    closed_.store(true);
    closeHandle();
}

void Socket::closeHandle() {
    // Taken out first, so two closes never close one handle twice.
    const SOCKET handle = handle_.exchange(INVALID_SOCKET);
    if (handle != INVALID_SOCKET) IpLibrary::getInstance()->closesocket(handle);
}

void Socket::check(int result) {
    if (result == SOCKET_ERROR) throwLastErrorUnlessClosed();
}

void Socket::connect(const SocketAddress& address) {
    check(IpLibrary::getInstance()->connect(getHandle(), address.bytes(), address.length()));
}

void Socket::send(ByteBuffer& buffer) {
    const int result = IpLibrary::getInstance()->send(getHandle(), reinterpret_cast<const char*>(buffer.data()),
                                                      static_cast<int>(buffer.remaining()), 0);
    recordSent(result, buffer);
}

void Socket::sendTo(const SocketAddress& address, ByteBuffer& buffer) {
    const int result =
        IpLibrary::getInstance()->sendto(getHandle(), reinterpret_cast<const char*>(buffer.data()),
                                         static_cast<int>(buffer.remaining()), 0, address.bytes(), address.length());
    recordSent(result, buffer);
}

// A send that failed on a closed socket sent nothing, and says so with the call's code.
void Socket::recordSent(int result, ByteBuffer& buffer) {
    if (result == SOCKET_ERROR) {
        const std::uint32_t code = throwLastErrorUnlessClosed();
        buffer.setAuxCode(0);
        buffer.setErrorCode(code);
        return;
    }
    buffer.setAuxCode(static_cast<std::uint32_t>(result));
    buffer.setErrorCode(0);
}

void Socket::bind(const SocketAddress& address) {
    check(IpLibrary::getInstance()->bind(getHandle(), address.bytes(), address.length()));
}

void Socket::listen(int backlog) { check(IpLibrary::getInstance()->listen(getHandle(), backlog)); }

void Socket::flush() {}

void Socket::setNonBlocking(bool on) {
    // ioctlsocket takes its argument through a pointer to u_long, hence the local variable.
    u_long value = flagValue(on);
    check(IpLibrary::getInstance()->ioctlsocket(getHandle(), FIONBIO, &value));
}

void Socket::setBroadcast(bool on) {
    const DWORD value = flagValue(on);
    check(IpLibrary::getInstance()->setsockopt(getHandle(), SOL_SOCKET, SO_BROADCAST,
                                               reinterpret_cast<const char*>(&value), static_cast<int>(sizeof value)));
}

void Socket::close() {
    // The flag must be set before the handle goes. A receive blocked in another thread fails as
    // soon as the handle closes, and throwLastError then has to find the flag set; in the other
    // order that thread could raise an error for an intended close.
    closed_.store(true);
    closeHandle();
}

std::unique_ptr<ByteBuffer> Socket::receive() { return nullptr; }

std::unique_ptr<ByteBuffer> Socket::receiveFrom(SocketAddress&) { return nullptr; }

std::uint32_t Socket::throwLastErrorUnlessClosed() {
    const int code = IpLibrary::getInstance()->WSAGetLastError();
    if (!closed_.load()) throwSocketError(code);
    return static_cast<std::uint32_t>(code);
}

SOCKET Socket::getHandle() const { return handle_.load(); }

std::uint16_t Socket::getLocalPort() { return 0; }

std::uint32_t Socket::getLocalAddress() { return 0; }

void Socket::shutdown(int how) { check(IpLibrary::getInstance()->shutdown(getHandle(), how)); }

void Socket::setSendTimeout(std::uint32_t milliseconds) {
    // Windows takes this time-out as a DWORD of milliseconds, not as a timeval: 1500 means one and
    // a half seconds, and 0 means no time-out.
    const DWORD value = milliseconds;
    check(IpLibrary::getInstance()->setsockopt(getHandle(), SOL_SOCKET, SO_SNDTIMEO,
                                               reinterpret_cast<const char*>(&value), static_cast<int>(sizeof value)));
}
