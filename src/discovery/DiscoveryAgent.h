#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "discovery/AgentChannel.h"
#include "framework/VisitableComponent.h"
#include "net/SocketAddress.h"

class ByteBuffer;

// The bottom of the "discovery" chain of one pass. Opening it creates its socket and its
// receiving thread, which only queues the datagrams that arrive; closing it closes the socket
// and joins the thread. The reply collection visitor then has it send each queued datagram up
// the chain, in order of arrival, as a discovery response.
class DiscoveryAgent : public VisitableComponent {
public:
    // Reads the target (BROADCASTADDRESS, IPPORT) and the netmask; opens nothing.
    explicit DiscoveryAgent(const std::string& parameters);
    ~DiscoveryAgent() override;

    // Calls visitDiscoveryAgent of a plug-in visitor; a plain visitor's trip ends here.
    void accept(Visitor& visitor) override;
    // Sends to the target; a failure is left as the socket error code in the buffer. Without a
    // socket (the agent is not open) the code is WSAENOTSOCK.
    void send(ByteBuffer& buffer) override;
    // Socket with broadcast enabled, bound to any address and a port of the system's choice,
    // and the receiving thread. A failure returns its code and leaves the agent closed.
    std::uint32_t doOpen() override;
    // Closes the socket, which ends the receiving thread, and waits for the thread.
    std::uint32_t doClose() override;

    // Sends every queued datagram up to link 0 as a discovery response; the queue is empty after.
    void collectReplies();

    const SocketAddress& target() const { return target_; }
    const SocketAddress& subnet() const { return subnet_; }
    std::size_t queuedReplies() const { return queue_.size(); }

private:
    // Filled by the receiving thread only; read after close() has joined it.
    std::list<std::unique_ptr<ByteBuffer>> queue_;
    AgentChannel channel_;
    SocketAddress target_;
    SocketAddress subnet_;
    SocketAddress netmask_;
};
