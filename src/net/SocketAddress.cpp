/*
 * Holds address and port in network order and converts to and from host order at the edges, so the
 * stored bytes can go straight to a socket call.
 */
#include "net/SocketAddress.h"

#include "settings/IpLibrary.h"

SocketAddress::SocketAddress() : address_() { address_.sin_family = AF_INET; }

SocketAddress::SocketAddress(std::uint32_t address, std::uint16_t port) : address_() {
    const IpLibrary* ip = IpLibrary::getInstance();
    address_.sin_family = AF_INET;
    // On a little-endian machine port 53 (0x0035) is swapped here so that it lies in memory as 00
    // 35.
    address_.sin_port = ip->htons(port);
    address_.sin_addr.s_addr = ip->htonl(address);
}

std::uint16_t SocketAddress::port() const { return IpLibrary::getInstance()->ntohs(address_.sin_port); }

std::uint32_t SocketAddress::address() const {
    return static_cast<std::uint32_t>(IpLibrary::getInstance()->ntohl(address_.sin_addr.s_addr));
}
