/*
 * Turns an agent's tagged parameter text into numbers, pulling out each tag's text before
 * converting it.
 */
#include "discovery/AgentTarget.h"

#include "discovery/DiscoveryParameters.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"

AgentTarget readAgentTarget(const std::string& parameters) {
    std::string address;
    std::string port;
    std::string netmask;
    getTagValue(parameters, "BROADCASTADDRESS", address);
    getTagValue(parameters, "IPPORT", port);
    getTagValue(parameters, "IPNETMASK", netmask);
    AgentTarget target;
    target.address = textToAddress(address);
    // Read as a signed decimal, used as an unsigned 16-bit port.
    target.port = static_cast<std::uint16_t>(readDecimal(port));
    target.netmask = textToAddress(netmask);
    return target;
}
