#include "discovery/AgentChannel.h"

#include "discovery/AgentRunnable.h"
#include "discovery/ReceiveErrors.h"
#include "net/ByteBuffer.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "net/WinSockException.h"
#include "os/Thread.h"

AgentChannel::AgentChannel() : running_(false) {}

AgentChannel::~AgentChannel() { close(); }

void AgentChannel::open(Handler handler) {
    close();
    handler_ = std::move(handler);
    try {
        socket_ = std::make_unique<UdpSocket>();
        socket_->setBroadcast(true);
        socket_->bind(SocketAddress(0, 0));
        running_ = true;
        runnable_ = std::make_unique<AgentRunnable>([this] { return receiveLoop(); });
        thread_ = std::make_unique<Thread>(runnable_.get());
        thread_->start();
    } catch (...) {
        close();
        throw;
    }
}

void AgentChannel::close() {
    running_ = false;
    if (socket_) socket_->close();
    if (thread_) thread_->wait(0xFFFFFFFF);
    thread_.reset();
    runnable_.reset();
    socket_.reset();
}

void AgentChannel::sendTo(const SocketAddress& target, ByteBuffer& buffer) { socket_->sendTo(target, buffer); }

std::uint32_t AgentChannel::receiveLoop() {
    while (running_) {
        try {
            SocketAddress sender;
            std::unique_ptr<ByteBuffer> datagram = socket_->receiveFrom(sender);
            if (!datagram) break;  // the socket was closed
            if (running_) handler_(std::move(datagram));
        } catch (const WinSockException& error) {
            if (!concernsOneDatagram(error.getCode())) running_ = false;
        } catch (const Exception&) {
            running_ = false;
        }
    }
    return 0;
}
