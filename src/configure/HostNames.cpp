#include "configure/HostNames.h"

#include <winsock2.h>

#include <cstring>

#include "settings/IpLibrary.h"
#include "text/NumberText.h"

bool resolveHostName(const std::string& hostName, std::string& address) {
    const IpLibrary* ip = IpLibrary::getInstance();
    // The entry lives in the socket library's storage for this thread: read it before returning.
    const hostent* entry = ip->gethostbyname(hostName.c_str());
    if (entry == nullptr || entry->h_length != 4) return false;
    if (entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr) return false;
    u_long first = 0;
    std::memcpy(&first, entry->h_addr_list[0], sizeof first);
    address = addressToText(static_cast<std::uint32_t>(ip->ntohl(first)));
    return true;
}
