#include "discovery/ChannelReceiver.h"

#include <utility>

#include "discovery/AgentChannel.h"
#include "discovery/AgentRunnable.h"
#include "net/ByteBuffer.h"
#include "net/Exception.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "os/CriticalSectionLock.h"
#include "os/Thread.h"

namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kTooManySockets = 10024;  // WSAEMFILE
// Wake-ups read at once: more than a burst of changes can send before the thread reads them.
constexpr int kWakeUpsRead = 64;
}  // namespace

ChannelReceiver::ChannelReceiver()
    : changed_(true), threadActive_(false), wakePort_(0), wakePending_(false), running_(false) {}

ChannelReceiver::~ChannelReceiver() { halt(); }

std::size_t ChannelReceiver::add(AgentChannel& channel) {
    std::size_t held = 0;
    {
        CriticalSectionLock guard(lock_);
        // Reserved once, so that members never move and a removal never allocates.
        if (members_.capacity() < kMaxChannels) members_.reserve(kMaxChannels);
        for (const Member& member : members_) held += member.channel != nullptr ? 1 : 0;
        // Removed members wait for the thread to close their sockets; their places count too.
        if (members_.size() >= kMaxChannels) throw Exception("ChannelReceiver", kTooManySockets);
        members_.push_back(Member{&channel, nullptr, false});
        changed_ = true;
    }
    wake();
    return held;
}

void ChannelReceiver::remove(AgentChannel& channel, std::unique_ptr<UdpSocket>& socket) noexcept {
    std::unique_ptr<UdpSocket> closeNow;
    {
        CriticalSectionLock guard(lock_);
        std::size_t at = 0;
        while (at < members_.size() && members_[at].channel != &channel) ++at;
        if (at == members_.size()) {
            closeNow = std::move(socket);
        } else if (threadActive_) {
            // The thread may be waiting on the handle: it closes the socket itself, after the wait.
            members_[at].channel = nullptr;
            members_[at].leaving = std::move(socket);
            changed_ = true;
        } else {
            closeNow = std::move(socket);
            members_[at] = std::move(members_.back());
            members_.pop_back();
            changed_ = true;
        }
    }
    if (!closeNow) wake();
    closeNow.reset();
}

std::size_t ChannelReceiver::channelCount() const {
    CriticalSectionLock guard(lock_);
    std::size_t held = 0;
    for (const Member& member : members_) held += member.channel != nullptr ? 1 : 0;
    return held;
}

void ChannelReceiver::start() {
    if (running_) return;
    halt();  // a thread whose wait failed has ended; it is joined before another starts
    try {
        wakeDatagram_ = std::make_unique<ByteBuffer>(std::uint32_t{1}, 0);
        wakeSocket_ = std::make_unique<UdpSocket>();
        wakeSocket_->bind(SocketAddress(kLoopback, 0));
        wakePort_ = wakeSocket_->getLocalPort();
        wakeSocket_->setNonBlocking(true);
        {
            CriticalSectionLock guard(lock_);
            threadActive_ = true;
            changed_ = true;
        }
        wakePending_ = false;
        running_ = true;
        runnable_ = std::make_unique<AgentRunnable>([this] { return receiveLoop(); });
        thread_ = std::make_unique<Thread>(runnable_.get());
        thread_->start();
    } catch (...) {
        // The procedure never ran: nothing waits on any socket.
        running_ = false;
        {
            CriticalSectionLock guard(lock_);
            threadActive_ = false;
        }
        thread_.reset();
        runnable_.reset();
        wakeSocket_.reset();
        wakeDatagram_.reset();
        throw;
    }
}

void ChannelReceiver::stop() noexcept {
    // Only the first stop wakes the thread; it cannot have begun waiting again since.
    if (running_.exchange(false)) {
        wakePending_ = false;
        wake();
    }
}

void ChannelReceiver::halt() noexcept {
    if (thread_) {
        stop();
        thread_->wait(0xFFFFFFFF);
        thread_.reset();
        runnable_.reset();
    }
    {
        CriticalSectionLock guard(lock_);
        threadActive_ = false;
    }
    closeRemoved();
    wakeSocket_.reset();
    wakeDatagram_.reset();
    wakePort_ = 0;
}

void ChannelReceiver::closeRemoved() noexcept {
    CriticalSectionLock guard(lock_);
    for (std::size_t at = members_.size(); at-- > 0;) {
        if (members_[at].channel != nullptr) continue;
        members_[at].leaving.reset();
        members_[at] = std::move(members_.back());
        members_.pop_back();
        changed_ = true;
    }
}

void ChannelReceiver::wake() noexcept {
    // One datagram to the thread's own socket on loopback ends its wait at once; the flag keeps
    // a burst of changes to one datagram until the thread has read it.
    if (!wakeSocket_ || !wakeDatagram_ || wakePending_.exchange(true)) return;
    try {
        wakeSocket_->sendTo(SocketAddress(kLoopback, wakePort_), *wakeDatagram_);
    } catch (...) {
        // Anything at all, std::bad_alloc among them: the thread still sees the change or the
        // flag within one wait step.
        wakePending_ = false;
    }
}

void ChannelReceiver::readWakeUps() noexcept {
    try {
        SocketAddress sender;
        for (int read = 0; read < kWakeUpsRead && wakeSocket_->receiveAvailable(sender); ++read) {
        }
    } catch (...) {
        // A wake-up that cannot be read is one more turn of the loop.
    }
}

void ChannelReceiver::takeChanges(std::vector<std::unique_ptr<UdpSocket>>& closing) {
    {
        CriticalSectionLock guard(lock_);
        if (!changed_) return;
        changed_ = false;
        for (std::size_t at = members_.size(); at-- > 0;) {
            if (members_[at].channel != nullptr) continue;
            closing.push_back(std::move(members_[at].leaving));
            members_[at] = std::move(members_.back());
            members_.pop_back();
        }
        sockets_.clear();
        for (const Member& member : members_) {
            const std::size_t position = sockets_.add(member.channel->socket());
            if (member.ended) sockets_.leaveOut(position);
        }
        sockets_.add(*wakeSocket_);
    }
    // Out of the set now, and the thread is the only one that could wait on them.
    closing.clear();
}

std::uint32_t ChannelReceiver::receiveLoop() {
    std::vector<std::size_t> ready;
    std::vector<std::unique_ptr<UdpSocket>> closing;
    try {
        ready.reserve(SocketSet::kMaxSockets);
        closing.reserve(kMaxChannels);
    } catch (...) {
        running_ = false;
    }
    while (running_) {
        std::size_t wakePosition = 0;
        try {
            takeChanges(closing);
            wakePosition = sockets_.size() - 1;
            sockets_.waitReadable(kWakeStepMs, ready);
        } catch (...) {
            running_ = false;  // the wait itself failed: every channel ends, as one would
            break;
        }
        for (const std::size_t position : ready) {
            if (!running_) break;
            if (position == wakePosition) {
                wakePending_ = false;
                readWakeUps();
                continue;
            }
            CriticalSectionLock guard(lock_);
            Member& member = members_[position];
            if (member.channel == nullptr || member.ended) continue;
            if (!member.channel->receiveWaiting(running_)) {
                member.ended = true;
                changed_ = true;
            }
        }
    }
    CriticalSectionLock guard(lock_);
    threadActive_ = false;
    return 0;
}
