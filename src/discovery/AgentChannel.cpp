#include "discovery/AgentChannel.h"

#include "discovery/AgentRunnable.h"
#include "discovery/ReceiveErrors.h"
#include "net/ByteBuffer.h"
#include "net/Exception.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "net/WinSockException.h"
#include "os/Thread.h"

namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;
// Room for a burst of a few thousand replies while the thread is not reading.
constexpr std::uint32_t kReceiveBufferBytes = 4u << 20;
}

AgentChannel::AgentChannel() : running_(false), port_(0) {}

AgentChannel::~AgentChannel() { close(); }

void AgentChannel::open(Handler handler) {
    close();
    handler_ = std::move(handler);
    try {
        socket_ = std::make_unique<UdpSocket>();
        socket_->setBroadcast(true);
        socket_->bind(SocketAddress(0, 0));
        port_ = socket_->getLocalPort();
        // A burst of replies is read as fast as it comes, one call per datagram; the thread
        // waits (in steps) only when nothing is left.
        socket_->setNonBlocking(true);
        try {
            socket_->setReceiveBufferSize(kReceiveBufferBytes);
        } catch (const Exception&) {
            // The system's own size still works, only with less room for a burst.
        }
        // Made here, so that no close has to allocate.
        wake_ = std::make_unique<ByteBuffer>(1u, 0);
        running_ = true;
        runnable_ = std::make_unique<AgentRunnable>([this] { return receiveLoop(); });
        thread_ = std::make_unique<Thread>(runnable_.get());
        thread_->start();
    } catch (...) {
        close();
        throw;
    }
}

void AgentChannel::stop() noexcept {
    // Only the first stop wakes the thread; it cannot have begun waiting again since.
    if (running_.exchange(false) && thread_) wakeReceiver();
}

void AgentChannel::close() noexcept {
    if (thread_) {
        stop();
        thread_->wait(0xFFFFFFFF);
    }
    running_ = false;
    thread_.reset();
    runnable_.reset();
    if (socket_) socket_->close();  // only now may the handle value go to another socket
    socket_.reset();
    wake_.reset();
    port_ = 0;
}

void AgentChannel::wakeReceiver() noexcept {
    // Best effort: it runs on every close, in destructors too, where nothing may raise, so it
    // sends the datagram made at open (it allocates nothing) and drops any failure; a thread
    // not woken sees the flag within one wait step.
    try {
        if (wake_) socket_->sendTo(SocketAddress(kLoopback, port_), *wake_);
    } catch (...) {
    }
}

std::uint16_t AgentChannel::localPort() const { return socket_ ? port_ : 0; }

void AgentChannel::sendTo(const SocketAddress& target, ByteBuffer& buffer) { socket_->sendTo(target, buffer); }

std::uint32_t AgentChannel::receiveLoop() {
    while (running_) {
        try {
            receiveOne();
        } catch (const WinSockException& error) {
            if (!concernsOneDatagram(error.getCode())) running_ = false;
        } catch (...) {
            // The handler's own failures, std::bad_alloc among them, end receiving as an error does.
            running_ = false;
        }
    }
    return 0;
}

void AgentChannel::receiveOne() {
    SocketAddress sender;
    std::unique_ptr<ByteBuffer> datagram = socket_->receiveAvailable(sender);
    if (!datagram) {
        socket_->waitReadable(kWakeStepMs);
        return;
    }
    if (running_) handler_(std::move(datagram));
}
