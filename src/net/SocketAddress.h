#pragma once

#include <winsock2.h>

#include <cstdint>

// An IPv4 socket address: exactly the 16 bytes of a sockaddr_in (family 2, then port and address
// in network order, then eight zeros). A plain value, copied freely. Its byte-order conversions
// go through the socket library table.
class SocketAddress {
public:
    // Family 2, port 0, address 0.
    SocketAddress();
    // Address and port in host order.
    SocketAddress(std::uint32_t address, std::uint16_t port);

    // The 16 bytes, for the socket calls.
    const sockaddr* bytes() const { return reinterpret_cast<const sockaddr*>(&address_); }
    sockaddr* bytes() { return reinterpret_cast<sockaddr*>(&address_); }
    int length() const { return static_cast<int>(sizeof address_); }

    // Host order.
    std::uint16_t port() const;
    std::uint32_t address() const;

private:
    sockaddr_in address_;
};

static_assert(sizeof(SocketAddress) == 16, "a SocketAddress is exactly the 16 bytes of an IPv4 socket address");
