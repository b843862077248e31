#pragma once

#include <string>

#include "discovery/AgentChannel.h"
#include "framework/VisitableComponent.h"
#include "net/SocketAddress.h"

class ByteBuffer;

// The bottom of the "configuration" chain: open from construction to destruction. Its
// receiving thread hands every datagram at once to the protocol component above (link 0),
// whose reply handler settles the waiting command.
class ConfigurationAgent : public VisitableComponent {
public:
    // Reads the target and netmask, then creates the socket (broadcast enabled, bound to any
    // address and a port of the system's choice) and starts the receiving thread. Raises when
    // any of it fails; nothing is left behind then.
    explicit ConfigurationAgent(const std::string& parameters);
    // Closes the socket and joins the receiving thread.
    ~ConfigurationAgent() override;

    void receive(ByteBuffer& buffer) override;
    // Sends to the target; a socket failure is left as its code in the buffer.
    void send(ByteBuffer& buffer) override;
    // Hands a received datagram to link 0's reply handler.
    virtual void deliver(ByteBuffer& buffer);

    const SocketAddress& target() const { return target_; }

private:
    AgentChannel channel_;
    SocketAddress target_;
    SocketAddress subnet_;
    SocketAddress netmask_;
};
