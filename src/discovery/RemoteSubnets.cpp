/*
 * Turns a list of address and mask pairs into discovery targets in the caller's table, all on the
 * same port. Entries are added in text order, so when two give the same target the later one
 * replaces the earlier.
 */
#include "discovery/RemoteSubnets.h"

#include <cstdint>

#include "discovery/DiscoveryPort.h"
#include "discovery/SubnetTable.h"
#include "text/NumberText.h"

void addRemoteSubnets(SubnetTable& table, const std::string& value, bool unicast) {
    // One walk over the value: each entry is read where it stands, never by copying the rest.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = value.find(';', start);
        if (end == std::string::npos) break;
        const std::string entry = value.substr(start, end - start);
        start = end + 1;

        std::string addressText;
        std::string maskText;
        const std::size_t colon = entry.find(':');
        if (colon != std::string::npos) {
            addressText = entry.substr(0, colon);
            maskText = entry.substr(colon + 1);
        }
        const std::uint32_t mask = textToAddress(maskText);
        const std::uint32_t address = textToAddress(addressText);
        // Setting the host bits gives the broadcast address: 0x0A010203 with mask 0xFFFFFF00
        // becomes 0x0A0102FF.
        const std::uint32_t target = unicast ? address : (address | ~mask);
        table.addSubnet(target, mask, kDiscoveryPort);
    }
}
