#include "discovery/RangeSockets.h"

#include "discovery/AgentChannel.h"
#include "discovery/NcfDiscoveryResponseVisitor.h"
#include "discovery/SenderAdapterLimit.h"
#include "net/ByteBuffer.h"
#include "net/Exception.h"
#include "net/SocketAddress.h"
#include "protocol/DnsReply.h"

RangeSockets::RangeSockets(Component& owner, ChannelReceiver& receiver, ReplyBudget* budget, PortOf portOf)
    : owner_(owner),
      receiver_(receiver),
      portOf_(std::move(portOf)),
      table_(budget),
      tried_(false),
      next_(0),
      junk_(0) {
    decoder_.setLink(0, &owner_);
}

// The channels leave the receiver first, so that no datagram reaches the table as it goes.
RangeSockets::~RangeSockets() { channels_.clear(); }

bool RangeSockets::ready() {
    if (tried_) return !channels_.empty();
    tried_ = true;
    query_ = std::make_unique<ByteBuffer>(std::string{});
    decoder_.buildQuery(*query_);
    channels_.reserve(kSockets);
    for (std::size_t made = 0; made < kSockets; ++made) {
        auto channel = std::make_unique<AgentChannel>();
        try {
            channel->open(
                [this](std::uint32_t sender, std::unique_ptr<ByteBuffer> datagram) {
                    // Judged on the receiving thread, as a chain's agent judges its own: a datagram
                    // that can give no line takes no room in any pass.
                    ServiceAnswers answers;
                    if (!findServiceAnswers(datagram->data(), datagram->remaining(), answers)) {
                        ++junk_;
                        return;
                    }
                    table_.deliver(sender, answers, std::move(datagram));
                },
                receiver_);
        } catch (const Exception&) {
            continue;  // sockets used up, or the receiver holds all it can: the others carry the passes
        }
        channels_.push_back(std::move(channel));
    }
    return !channels_.empty();
}

std::size_t RangeSockets::admit(std::uint32_t host) {
    table_.open(host);
    const std::size_t socket = next_;
    next_ = (next_ + 1) % channels_.size();
    return socket;
}

std::uint32_t RangeSockets::send(std::size_t socket, std::uint32_t host) {
    try {
        channels_[socket]->sendTo(SocketAddress(host, portOf_(host)), *query_);
    } catch (const Exception& failure) {
        // As a chain's agent leaves a failed send: the pass goes on and nothing answers.
        return failure.getCode();
    }
    return 0;
}

PassTally RangeSockets::finish(std::uint32_t host, std::uint32_t mask) {
    PassTally tally;
    std::unique_ptr<ReplyQueue> replies = table_.close(host);
    if (!replies) return tally;
    tally.replies = replies->size();
    tally.refused = replies->dropped();
    tally.displaced = replies->displaced();
    // A pass's own limit of adapters per sending address, as a chain's agent keeps one.
    SenderAdapterLimit adapters;
    for (ReplyQueue::Reply reply = replies->pop(); reply.datagram; reply = replies->pop()) {
        NcfDiscoveryResponseVisitor response(reply.datagram.get(), host & mask, host, reply.sender, &adapters,
                                             &reply.answers);
        // Arriving from below, as from an agent: the component sends it on to the owner.
        response.setPrevious(&decoder_);
        decoder_.accept(response);
    }
    tally.overAdapters = adapters.refused();
    return tally;
}

void RangeSockets::abandon(std::uint32_t host) noexcept { table_.close(host); }
