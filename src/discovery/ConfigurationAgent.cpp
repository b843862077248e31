#include "discovery/ConfigurationAgent.h"

#include "discovery/AgentTarget.h"
#include "net/ByteBuffer.h"
#include "net/WinSockException.h"

ConfigurationAgent::ConfigurationAgent(const std::string& parameters) {
    const AgentTarget target = readAgentTarget(parameters);
    target_ = SocketAddress(target.address, target.port);
    subnet_ = SocketAddress(target.subnet(), 0);
    netmask_ = SocketAddress(target.netmask, 0);
    // The reply handler matches a reply by the adapter's MAC address, not by where it came from.
    channel_.open([this](std::uint32_t, std::unique_ptr<ByteBuffer> datagram) { deliver(*datagram); });
}

ConfigurationAgent::~ConfigurationAgent() { channel_.close(); }

void ConfigurationAgent::receive(ByteBuffer&) {}

void ConfigurationAgent::send(ByteBuffer& buffer) {
    try {
        channel_.sendTo(target_, buffer);
    } catch (const WinSockException& error) {
        buffer.setErrorCode(error.getCode());
    }
}

void ConfigurationAgent::deliver(ByteBuffer& buffer) {
    // A datagram that arrives while nothing is linked above is dropped.
    if (Component* above = getLink(0)) above->receive(buffer);
}
