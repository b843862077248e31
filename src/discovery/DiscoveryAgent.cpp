#include "discovery/DiscoveryAgent.h"

#include "discovery/AgentRunnable.h"
#include "discovery/AgentTarget.h"
#include "discovery/NcfDiscoveryResponseVisitor.h"
#include "discovery/ReceiveErrors.h"
#include "framework/PluginVisitor.h"
#include "net/ByteBuffer.h"
#include "net/UdpSocket.h"
#include "net/WinSockException.h"
#include "os/Thread.h"

namespace {

constexpr std::uint32_t kNotASocket = 10038;  // WSAENOTSOCK

SocketAddress targetOf(const AgentTarget& target) { return SocketAddress(target.address, target.port); }

}  // namespace

DiscoveryAgent::DiscoveryAgent(const std::string& parameters) : running_(false) {
    const AgentTarget target = readAgentTarget(parameters);
    target_ = targetOf(target);
    subnet_ = SocketAddress(target.subnet(), 0);
    netmask_ = SocketAddress(target.netmask, 0);
}

DiscoveryAgent::~DiscoveryAgent() { releaseReceiver(); }

void DiscoveryAgent::accept(Visitor& visitor) {
    if (PluginVisitor* pluginVisitor = dynamic_cast<PluginVisitor*>(&visitor)) {
        pluginVisitor->visitDiscoveryAgent(this, getLink(0));
    } else {
        visitor.visitVisitable(this, getLink(0));
    }
}

void DiscoveryAgent::send(ByteBuffer& buffer) {
    if (!socket_) {
        buffer.setErrorCode(kNotASocket);
        return;
    }
    try {
        socket_->sendTo(target_, buffer);
    } catch (const Exception& error) {
        buffer.setErrorCode(error.getCode());
    }
}

std::uint32_t DiscoveryAgent::doOpen() {
    try {
        socket_ = std::make_unique<UdpSocket>();
        socket_->setBroadcast(true);
        socket_->bind(SocketAddress(0, 0));
        running_ = true;
        runnable_ = std::make_unique<AgentRunnable>([this] { return receiveLoop(); });
        thread_ = std::make_unique<Thread>(runnable_.get());
        thread_->start();
        return 0;
    } catch (const Exception& error) {
        running_ = false;
        return error.getCode();
    }
}

std::uint32_t DiscoveryAgent::doClose() {
    try {
        releaseReceiver();
        return 0;
    } catch (const Exception& error) {
        return error.getCode();
    }
}

void DiscoveryAgent::releaseReceiver() {
    running_ = false;
    if (socket_) socket_->close();
    if (thread_) thread_->wait(0xFFFFFFFF);
    thread_.reset();
    runnable_.reset();
    socket_.reset();
}

std::uint32_t DiscoveryAgent::receiveLoop() {
    while (running_) {
        SocketAddress sender;
        std::unique_ptr<ByteBuffer> datagram;
        try {
            datagram = socket_->receiveFrom(sender);
        } catch (const WinSockException& error) {
            if (concernsOneDatagram(error.getCode())) continue;
            running_ = false;
            break;
        } catch (const Exception&) {
            running_ = false;
            break;
        }
        if (!datagram) break;  // the socket was closed
        if (running_) queue_.push_back(std::move(datagram));
    }
    return 0;
}

void DiscoveryAgent::collectReplies() {
    while (!queue_.empty()) {
        std::unique_ptr<ByteBuffer> datagram = std::move(queue_.front());
        queue_.pop_front();
        NcfDiscoveryResponseVisitor response(datagram.get(), subnet_.address(), target_.address());
        response.setPrevious(this);
        if (Component* above = getLink(0)) above->accept(response);
    }
}
