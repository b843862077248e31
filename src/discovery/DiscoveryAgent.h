#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "discovery/AgentChannel.h"
#include "discovery/ReplyQueue.h"
#include "framework/VisitableComponent.h"
#include "net/SocketAddress.h"

class ByteBuffer;

// The bottom of the "discovery" chain of one pass. Opening it creates its socket and its
// receiving thread, which only queues the datagrams that arrive; closing it closes the socket
// and joins the thread. The reply collection visitor then has it send each queued datagram up
// the chain, in order of arrival, as a discovery response. What one pass keeps is bounded: the
// datagrams beyond the bound are dropped while receiving goes on.
class DiscoveryAgent : public VisitableComponent {
public:
    // Reads the target (BROADCASTADDRESS, IPPORT) and the netmask; opens nothing.
    explicit DiscoveryAgent(const std::string& parameters, ReplyQueue::Limits limits = ReplyQueue::kPassLimits);
    ~DiscoveryAgent() override;

    // Calls visitDiscoveryAgent of a plug-in visitor; a plain visitor's trip ends here.
    void accept(Visitor& visitor) override;
    // Sends to the target; a failure is left as the socket error code in the buffer. Without a
    // socket (the agent is not open) the code is WSAENOTSOCK.
    void send(ByteBuffer& buffer) override;
    // Socket with broadcast enabled, bound to any address and a port of the system's choice,
    // and the receiving thread. A failure returns its code and leaves the agent closed.
    std::uint32_t doOpen() override;
    // Stops the receiving thread, waits for it, then closes the socket.
    std::uint32_t doClose() override;
    // Tells the receiving thread to stop without waiting for it (the close still joins it).
    void stopReceiving();

    // Sends every queued datagram up to link 0 as a discovery response; the queue is empty after.
    void collectReplies();

    const SocketAddress& target() const { return target_; }
    const SocketAddress& subnet() const { return subnet_; }
    std::size_t queuedReplies() const { return queue_.size(); }
    std::size_t queuedBytes() const { return queue_.bytes(); }
    // Datagrams of this pass that did not fit within the bound.
    std::size_t droppedReplies() const { return queue_.dropped(); }

private:
    // Filled by the receiving thread only; read after close() has joined it.
    ReplyQueue queue_;
    AgentChannel channel_;
    SocketAddress target_;
    SocketAddress subnet_;
    SocketAddress netmask_;
};
