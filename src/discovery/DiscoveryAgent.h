#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "discovery/AgentChannel.h"
#include "discovery/PassCounts.h"
#include "discovery/ReplyQueue.h"
#include "discovery/SenderAdapterLimit.h"
#include "framework/VisitableComponent.h"
#include "net/SocketAddress.h"

class ByteBuffer;
class ChannelReceiver;
class ReplyBudget;

// The bottom of the "discovery" chain of one pass. Opening it creates its socket and has a
// receiving thread queue the datagrams that arrive: the thread of the pass's run (one thread
// for every pass of a run's window, see ChannelReceiver) once the agent has joined one, else a
// thread of its own; closing it takes the socket out of that thread's wait (or joins a thread
// of its own) and closes the socket. The reply collection visitor
// then has it send each queued datagram up the chain, in order of arrival, as a discovery
// response.
//
// A datagram is judged as it arrives: one that holds no TXT answer for either service could
// give no record and takes no room (holdsServiceAnswer). What one pass keeps is bounded and
// shared fairly among the senders (ReplyQueue): the datagrams beyond the bound are dropped
// while receiving goes on. One sending address adds at most SenderAdapterLimit's number of
// adapters to the pass; the records of the others are not stored. All of it is counted
// (passCounts).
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
    // received by the run's receiver or a thread of its own. A failure returns its code and
    // leaves the agent closed.
    std::uint32_t doOpen() override;
    // Before the open: the agent is received by the run's receiver (which may already run for
    // the window's other passes) and keeps its datagrams within the window's shared budget too,
    // unless that is null.
    void joinGroup(ChannelReceiver& receiver, ReplyBudget* budget);
    // Ends receiving for this pass (see AgentChannel::close), then closes the socket.
    std::uint32_t doClose() override;
    // Sends every queued datagram up to link 0 as a discovery response; the queue is empty after.
    void collectReplies();

    const SocketAddress& target() const { return target_; }
    const SocketAddress& subnet() const { return subnet_; }
    std::size_t queuedReplies() const { return queue_.size(); }
    std::size_t queuedBytes() const { return queue_.bytes(); }
    // Replies of this pass that did not fit within the bound.
    std::size_t droppedReplies() const { return queue_.dropped(); }
    // What the pass left out so far; complete once its replies have been collected.
    PassCounts passCounts() const;

private:
    // Filled by the receiving thread only; read after close() has joined it.
    ReplyQueue queue_;
    std::atomic<std::size_t> junk_;
    // Used while the replies are collected.
    SenderAdapterLimit adapters_;
    AgentChannel channel_;
    SocketAddress target_;
    SocketAddress subnet_;
    SocketAddress netmask_;
    ChannelReceiver* groupReceiver_;
};
