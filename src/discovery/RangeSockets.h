#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "discovery/PassTally.h"
#include "discovery/RangeReplyTable.h"
#include "protocol/NcfComponent.h"

class AgentChannel;
class ByteBuffer;
class ChannelReceiver;
class Component;
class ReplyBudget;

// What the passes of a run's range hosts share: a few sockets on the window's receiver, the
// query they all send, the table that hands each datagram to the open pass whose host sent it,
// and the protocol component through which their replies become records. A pass that asks one
// host by unicast needs no socket of its own: opening one costs more than a millisecond through
// the system, and a sweep of thousands of hosts would hold a handle for each.
//
// The records of a range pass are those a chain of its own would give for the subnet text
// makeSubnetText(host, mask, 5353): each datagram it kept travels as a discovery response from
// the component to the owner, with SUBNETADDRESS host AND mask and BROADCASTADDRESS the host. A
// datagram that an adapter sends from another address than the one asked is no pass's and is
// only counted.
class RangeSockets {
public:
    // Sockets a run's range passes share, each with the large receive buffer, the passes taking
    // them in turn.
    static constexpr std::size_t kSockets = 4;

    // The port a host is asked on: 5353 (a test's stand-ins listen on ports of their own).
    using PortOf = std::function<std::uint16_t(std::uint32_t host)>;

    // Opens nothing yet. The owner receives the records (as a chain's owner does). The receiver
    // and the budget (null for none) must outlive the sockets.
    RangeSockets(Component& owner, ChannelReceiver& receiver, ReplyBudget* budget, PortOf portOf);
    ~RangeSockets();
    RangeSockets(const RangeSockets&) = delete;
    RangeSockets& operator=(const RangeSockets&) = delete;

    // Opens the sockets on the first call; false when not one could be opened (the range passes
    // cannot open then). Raises std::bad_alloc.
    bool ready();
    // A pass for `host` opens; the socket it sends from. Raises std::bad_alloc (it is then not
    // open).
    std::size_t admit(std::uint32_t host);
    // One query to the host from that socket: 0, or the code of a failed send, which is left as
    // it is (no answer comes).
    std::uint32_t send(std::size_t socket, std::uint32_t host);
    // The pass of `host` ends: what it kept becomes its records, stored by the owner. What it
    // kept and left out (its junk is the sockets', judged before any pass is known: junk()).
    PassTally finish(std::uint32_t host, std::uint32_t mask);
    // The pass of `host` ends without records. Never raises.
    void abandon(std::uint32_t host) noexcept;

    std::uint64_t strays() const { return table_.strays(); }
    std::uint64_t dropped() const { return table_.dropped(); }
    // Datagrams that held no answer of either service, left out as they arrived.
    std::uint64_t junk() const { return junk_; }

private:
    Component& owner_;
    ChannelReceiver& receiver_;
    PortOf portOf_;
    RangeReplyTable table_;
    // Has no agent below it: it decodes replies and sends their records on to the owner.
    NcfComponent decoder_;
    std::unique_ptr<ByteBuffer> query_;
    std::vector<std::unique_ptr<AgentChannel>> channels_;
    bool tried_;
    std::size_t next_;
    std::atomic<std::uint64_t> junk_;
};
