#include "RemoteSubnetEntry.h"

#include <cstdint>

#include "Ipv4Text.h"
#include "UsageError.h"

std::string RemoteSubnetEntry::parse(const std::string& subnet) {
    const std::size_t separator = subnet.find_first_of("/:");
    const std::string addressText = subnet.substr(0, separator);
    std::uint32_t address = 0;
    // Stands when there is no separator; substr above then takes the whole text as the address.
    std::uint32_t mask = 0xFFFFFFFFu;
    bool valid = Ipv4Text::parseAddress(addressText, address);
    if (valid && separator != std::string::npos) {
        valid = Ipv4Text::parseMask(subnet.substr(separator + 1), mask);
    }
    if (!valid) {
        throw UsageError("--remote takes ADDR/MASK, ADDR:MASK or ADDR in dotted decimal, the mask dotted or as a "
                         "prefix length 1 to 32, not '" + subnet + "'");
    }
    return Ipv4Text::format(address) + ":" + Ipv4Text::format(mask) + ";";
}
