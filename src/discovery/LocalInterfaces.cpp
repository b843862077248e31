/*
 * Answers questions about the computer's own addresses by index. The methods build on each other:
 * lookUp refreshes the host entry, count and getAddress read it, getNetmask searches the interface
 * list for that address, and getSubnet and getBroadcast combine the two. As every call looks the
 * host up again, an index refers to the order of the latest look-up.
 */
#include "discovery/LocalInterfaces.h"

#include <winsock2.h>

#include <cstring>
#include <vector>

#include "discovery/InterfaceList.h"
#include "net/Exception.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "settings/IpLibrary.h"

namespace {
constexpr DWORD kGetInterfaceList = 0x4004747F;  // SIO_GET_INTERFACE_LIST
// A list longer than the buffer fails with one of these and returns no bytes.
constexpr int kBufferTooSmall = 10014;  // WSAEFAULT
constexpr int kNoBufferSpace = 10055;   // WSAENOBUFS
}

LocalInterfaces::LocalInterfaces()
    : officialName_(nullptr), aliases_(nullptr), addressType_(0), addressLength_(0), addresses_(nullptr) {}

bool LocalInterfaces::lookUp() {
    const IpLibrary* ip = IpLibrary::getInstance();
    char name[256] = {};
    if (ip->gethostname(name, sizeof name) != 0) return false;
    const hostent* entry = ip->gethostbyname(name);
    if (entry == nullptr) return false;
    // Only the pointers are copied, so they must not be used after another look-up on the thread.
    officialName_ = entry->h_name;
    aliases_ = entry->h_aliases;
    addressType_ = entry->h_addrtype;
    addressLength_ = entry->h_length;
    addresses_ = entry->h_addr_list;
    return true;
}

std::uint16_t LocalInterfaces::count() {
    // lookUp has to come first, since it sets addresses_; after a failed one the pointers of an
    // earlier look-up are not touched.
    if (!lookUp() || addresses_ == nullptr) return 0;
    std::uint16_t number = 0;
    while (addresses_[number] != nullptr && number < 0xFFFF) ++number;
    return number;
}

bool LocalInterfaces::getAddress(std::uint16_t index, std::uint32_t& address) {
    // Besides checking the index, count() refreshes addresses_, so the entry read below comes from
    // the same look-up as the bound.
    if (index >= count()) return false;
    // Read as the look-up gives them: addressLength bytes, of which an IPv4 address uses four.
    u_long networkOrder = 0;
    std::memcpy(&networkOrder, addresses_[index], addressLength_ < 4 ? addressLength_ : 4);
    address = IpLibrary::getInstance()->ntohl(networkOrder);
    return true;
}

bool LocalInterfaces::getNetmask(std::uint16_t index, std::uint32_t& mask) {
    mask = 0;
    std::uint32_t address = 0;
    if (!getAddress(index, address)) return false;
    try {
        UdpSocket socket;
        // Port 0 leaves the choice of port to the system. If the address can no longer be bound,
        // the Exception ends in the catch below and the result is false.
        socket.bind(SocketAddress(address, 0));
        const std::vector<std::uint8_t> list =
            fetchInterfaceList([&socket](std::uint8_t* buffer, std::uint32_t size, std::uint32_t& returned) {
                const IpLibrary* ip = IpLibrary::getInstance();
                DWORD bytes = 0;
                const int result = ip->WSAIoctl(socket.getHandle(), kGetInterfaceList, nullptr, 0, buffer, size,
                                                &bytes, nullptr, nullptr);
                returned = bytes;
                if (result != SOCKET_ERROR) return ListRequest::kDone;
                // The error code is read straight after the failed call, before another socket
                // call can replace it. The two codes for a short buffer make fetchInterfaceList
                // try a larger one; any other ends the search with an empty list.
                const int error = ip->WSAGetLastError();
                return error == kBufferTooSmall || error == kNoBufferSpace ? ListRequest::kBufferTooSmall
                                                                           : ListRequest::kFailed;
            });
        const std::uint32_t size = static_cast<std::uint32_t>(list.size());
        // The list is already trimmed, so its size serves as both byte count and capacity. An
        // empty list gives no entries and therefore false.
        return InterfaceList(list.data(), size, size).findNetmask(address, mask);
    } catch (const Exception&) {
        return false;
    }
}

bool LocalInterfaces::getSubnet(std::uint16_t index, std::uint32_t& subnet) {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    if (!getAddress(index, address) || !getNetmask(index, mask)) return false;
    subnet = address & mask;
    return true;
}

bool LocalInterfaces::getBroadcast(std::uint16_t index, std::uint32_t& broadcast) {
    broadcast = 0;
    std::uint32_t mask = 0;
    if (!getNetmask(index, mask)) return false;
    broadcast = ~mask;
    std::uint32_t subnet = 0;
    if (!getSubnet(index, subnet)) return false;
    broadcast = ~mask | subnet;
    return true;
}
