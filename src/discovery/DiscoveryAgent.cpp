#include "discovery/DiscoveryAgent.h"

#include "discovery/AgentTarget.h"
#include "discovery/NcfDiscoveryResponseVisitor.h"
#include "framework/PluginVisitor.h"
#include "net/ByteBuffer.h"
#include "net/Exception.h"
#include "protocol/DnsReply.h"

namespace {

constexpr std::uint32_t kNotASocket = 10038;  // WSAENOTSOCK

SocketAddress targetOf(const AgentTarget& target) { return SocketAddress(target.address, target.port); }

}  // namespace

DiscoveryAgent::DiscoveryAgent(const std::string& parameters, ReplyQueue::Limits limits)
    : queue_(limits), junk_(0), groupReceiver_(nullptr) {
    const AgentTarget target = readAgentTarget(parameters);
    target_ = targetOf(target);
    subnet_ = SocketAddress(target.subnet(), 0);
    netmask_ = SocketAddress(target.netmask, 0);
}

// The channel is closed first, so the receiving thread has ended before the queue goes.
DiscoveryAgent::~DiscoveryAgent() { channel_.close(); }

void DiscoveryAgent::accept(Visitor& visitor) {
    if (PluginVisitor* pluginVisitor = dynamic_cast<PluginVisitor*>(&visitor)) {
        pluginVisitor->visitDiscoveryAgent(this, getLink(0));
    } else {
        visitor.visitVisitable(this, getLink(0));
    }
}

void DiscoveryAgent::send(ByteBuffer& buffer) {
    if (!channel_.isOpen()) {
        buffer.setErrorCode(kNotASocket);
        return;
    }
    try {
        channel_.sendTo(target_, buffer);
    } catch (const Exception& error) {
        buffer.setErrorCode(error.getCode());
    }
}

std::uint32_t DiscoveryAgent::doOpen() {
    try {
        auto keep = [this](std::uint32_t sender, std::unique_ptr<ByteBuffer> datagram) {
            // Judged here, on the receiving thread, by the walk that decoding takes later, so
            // that a flood of datagrams that can give no line takes no room from the replies.
            if (!holdsServiceAnswer(datagram->data(), datagram->remaining())) {
                ++junk_;
                return;
            }
            queue_.push(sender, std::move(datagram));
        };
        if (groupReceiver_ != nullptr) {
            channel_.open(keep, *groupReceiver_);
        } else {
            channel_.open(keep);
        }
        return 0;
    } catch (const Exception& error) {
        return error.getCode();
    }
}

std::uint32_t DiscoveryAgent::doClose() {
    try {
        channel_.close();
        return 0;
    } catch (const Exception& error) {
        return error.getCode();
    }
}

void DiscoveryAgent::joinGroup(ChannelReceiver& receiver, ReplyBudget* budget) {
    // Only the address is kept, so the receiver must outlive the open channel.
    groupReceiver_ = &receiver;
    queue_.shareBudget(budget);
}

void DiscoveryAgent::collectReplies() {
    for (ReplyQueue::Reply reply = queue_.pop(); reply.datagram; reply = queue_.pop()) {
        NcfDiscoveryResponseVisitor response(reply.datagram.get(), subnet_.address(), target_.address(), reply.sender,
                                             &adapters_);
        response.setPrevious(this);
        if (Component* above = getLink(0)) above->accept(response);
    }
}

PassCounts DiscoveryAgent::passCounts() const {
    PassCounts counts;
    counts.junk = junk_;
    counts.refused = queue_.dropped();
    counts.displaced = queue_.displaced();
    counts.overAdapterLimit = adapters_.refused();
    return counts;
}
