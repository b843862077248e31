#include "discovery/AgentChannel.h"

#include "discovery/ChannelReceiver.h"
#include "discovery/ReceiveErrors.h"
#include "net/ByteBuffer.h"
#include "net/Exception.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "net/WinSockException.h"

AgentChannel::AgentChannel() : port_(0), receiver_(nullptr) {}

AgentChannel::~AgentChannel() { close(); }

void AgentChannel::open(Handler handler) {
    close();
    try {
        ownReceiver_ = std::make_unique<ChannelReceiver>();
        open(std::move(handler), *ownReceiver_);
        ownReceiver_->start();
    } catch (...) {
        close();
        throw;
    }
}

void AgentChannel::open(Handler handler, ChannelReceiver& receiver) {
    if (&receiver != ownReceiver_.get()) close();
    handler_ = std::move(handler);
    try {
        createSocket();
        try {
            socket_->setReceiveBufferSize(receiver.channelCount() < kLargeBufferChannels ? kLargeReceiveBuffer
                                                                                        : kSmallReceiveBuffer);
        } catch (const Exception&) {
            // The system's own size still works, only with less room for a burst.
        }
        // Last: a running receiver may read the socket and call the handler from here on.
        receiver.add(*this);
        receiver_ = &receiver;
    } catch (...) {
        receiver_ = nullptr;
        closeSocket();
        throw;
    }
}

void AgentChannel::createSocket() {
    socket_ = std::make_unique<UdpSocket>();
    socket_->setBroadcast(true);
    socket_->bind(SocketAddress(0, 0));
    port_ = socket_->getLocalPort();
    // A burst of replies is read as fast as it comes, one call per datagram; the thread waits
    // (in steps) only when nothing is left.
    socket_->setNonBlocking(true);
}

void AgentChannel::stop() noexcept {
    if (receiver_ != nullptr) receiver_->stop();
}

void AgentChannel::close() noexcept {
    // A thread of its own ends first; the receiver then closes the socket at once. A shared
    // receiver takes the socket over and its thread closes it once it can no longer wait on it.
    if (ownReceiver_) ownReceiver_->halt();
    if (receiver_ != nullptr) receiver_->remove(*this, socket_);
    receiver_ = nullptr;
    ownReceiver_.reset();
    closeSocket();
}

void AgentChannel::closeSocket() noexcept {
    if (socket_) socket_->close();
    socket_.reset();
    port_ = 0;
}

std::uint16_t AgentChannel::localPort() const { return socket_ ? port_ : 0; }

void AgentChannel::sendTo(const SocketAddress& target, ByteBuffer& buffer) { socket_->sendTo(target, buffer); }

bool AgentChannel::receiveWaiting(const std::atomic<bool>& running) {
    for (int read = 0; read < kBurst && running; ++read) {
        try {
            SocketAddress sender;
            std::unique_ptr<ByteBuffer> datagram = socket_->receiveAvailable(sender);
            if (!datagram) return true;  // nothing more waits
            if (running) handler_(sender.address(), std::move(datagram));
        } catch (const WinSockException& error) {
            if (!concernsOneDatagram(error.getCode())) return false;
        } catch (...) {
            // The handler's own failures, std::bad_alloc among them, end receiving as an error does.
            return false;
        }
    }
    return true;
}
