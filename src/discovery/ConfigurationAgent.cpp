#include "discovery/ConfigurationAgent.h"

#include "discovery/AgentRunnable.h"
#include "discovery/AgentTarget.h"
#include "discovery/ReceiveErrors.h"
#include "net/ByteBuffer.h"
#include "net/UdpSocket.h"
#include "net/WinSockException.h"
#include "os/Thread.h"

ConfigurationAgent::ConfigurationAgent(const std::string& parameters) : running_(false) {
    const AgentTarget target = readAgentTarget(parameters);
    target_ = SocketAddress(target.address, target.port);
    subnet_ = SocketAddress(target.subnet(), 0);
    netmask_ = SocketAddress(target.netmask, 0);
    try {
        socket_ = std::make_unique<UdpSocket>();
        socket_->setBroadcast(true);
        socket_->bind(SocketAddress(0, 0));
        running_ = true;
        runnable_ = std::make_unique<AgentRunnable>([this] { return receiveLoop(); });
        thread_ = std::make_unique<Thread>(runnable_.get());
        thread_->start();
    } catch (...) {
        releaseReceiver();
        throw;
    }
}

ConfigurationAgent::~ConfigurationAgent() { releaseReceiver(); }

void ConfigurationAgent::releaseReceiver() {
    running_ = false;
    if (socket_) socket_->close();
    if (thread_) thread_->wait(0xFFFFFFFF);
    thread_.reset();
    runnable_.reset();
    socket_.reset();
}

void ConfigurationAgent::receive(ByteBuffer&) {}

void ConfigurationAgent::send(ByteBuffer& buffer) {
    try {
        socket_->sendTo(target_, buffer);
    } catch (const WinSockException& error) {
        buffer.setErrorCode(error.getCode());
    }
}

void ConfigurationAgent::deliver(ByteBuffer& buffer) {
    if (Component* above = getLink(0)) above->receive(buffer);
}

std::uint32_t ConfigurationAgent::receiveLoop() {
    while (running_) {
        try {
            SocketAddress sender;
            std::unique_ptr<ByteBuffer> datagram = socket_->receiveFrom(sender);
            if (!datagram) break;  // the socket was closed
            if (running_) deliver(*datagram);
        } catch (const WinSockException& error) {
            if (concernsOneDatagram(error.getCode())) continue;
            running_ = false;
        } catch (const Exception&) {
            running_ = false;
        }
    }
    return 0;
}
