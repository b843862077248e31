#include "discovery/ChannelReceiver.h"

#include "discovery/AgentChannel.h"
#include "discovery/AgentRunnable.h"
#include "net/Exception.h"
#include "net/UdpSocket.h"
#include "os/Thread.h"

ChannelReceiver::ChannelReceiver() : running_(false) {}

ChannelReceiver::~ChannelReceiver() { halt(); }

std::size_t ChannelReceiver::add(AgentChannel& channel) {
    channels_.push_back(&channel);
    try {
        return sockets_.add(channel.socket());
    } catch (...) {
        channels_.pop_back();  // every socket of the set has its channel
        throw;
    }
}

void ChannelReceiver::start() {
    running_ = true;
    try {
        runnable_ = std::make_unique<AgentRunnable>([this] { return receiveLoop(); });
        thread_ = std::make_unique<Thread>(runnable_.get());
        thread_->start();
    } catch (...) {
        running_ = false;
        thread_.reset();
        runnable_.reset();
        throw;
    }
}

void ChannelReceiver::stop() noexcept {
    // Only the first stop wakes the thread; it cannot have begun waiting again since.
    if (running_.exchange(false) && thread_) wake();
}

void ChannelReceiver::halt() noexcept {
    if (!thread_) return;
    stop();
    thread_->wait(0xFFFFFFFF);
    thread_.reset();
    runnable_.reset();
}

void ChannelReceiver::wake() noexcept {
    // A datagram to one of the channels' own ports on loopback ends the wait at once; it is
    // never handed over, since the flag is already down.
    try {
        for (AgentChannel* channel : channels_) {
            if (channel->wakeFromLoopback()) return;
        }
    } catch (...) {
        // Anything at all, std::bad_alloc among them: the thread still sees the flag within
        // one wait step.
    }
}

std::uint32_t ChannelReceiver::receiveLoop() {
    std::vector<std::size_t> ready;
    ready.reserve(channels_.size());
    while (running_) {
        try {
            if (sockets_.waitingCount() == 0) return 0;  // every channel has ended
            sockets_.waitReadable(kWakeStepMs, ready);
        } catch (...) {
            running_ = false;  // the wait itself failed: every channel ends, as one would
            return 0;
        }
        for (const std::size_t position : ready) {
            if (!running_) break;
            if (!channels_[position]->receiveWaiting(running_)) sockets_.leaveOut(position);
        }
    }
    return 0;
}
