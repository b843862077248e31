#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "discovery/AgentChannel.h"
#include "net/ByteBuffer.h"
#include "net/Exception.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "settings/IpLibrary.h"
#include "support/ReplacedIpEntry.h"

// Every datagram of these tests goes to 127.0.0.1 only.

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// A generous bound against a hang, not a speed goal: a close that waits for a receive on a
// socket that is not its own would wait until that socket is closed.
constexpr auto kHangBound = std::chrono::seconds(90);

// Sends small datagrams to whatever port the channel under test has at the moment.
class DatagramStream {
public:
    DatagramStream() : port_(0), stop_(false) {
        socket_.bind(SocketAddress(kLoopback, 0));
        thread_ = std::thread([this] { run(); });
    }
    ~DatagramStream() {
        stop_ = true;
        thread_.join();
    }
    void aimAt(std::uint16_t port) { port_ = port; }

private:
    void run() {
        for (std::uint32_t sent = 0; !stop_ && sent < 2000000; ++sent) {
            const std::uint16_t port = port_;
            if (port == 0) {
                std::this_thread::yield();
                continue;
            }
            ByteBuffer datagram(std::string("stream"));
            try {
                socket_.sendTo(SocketAddress(kLoopback, port), datagram);
            } catch (const Exception&) {
                // A port closed meanwhile answers with a reset on a later call: ignore it.
            }
            if (sent % 16 == 0) std::this_thread::yield();
        }
    }

    UdpSocket socket_;
    std::atomic<std::uint16_t> port_;
    std::atomic<bool> stop_;
    std::thread thread_;
};

// Creates sockets all the time and keeps them open until released, so that a handle value
// that a channel frees is soon taken by a socket that stays open.
class SocketChurn {
public:
    SocketChurn() : stop_(false), released_(false) {
        thread_ = std::thread([this] { run(); });
    }
    ~SocketChurn() {
        release();
        thread_.join();
    }
    // Closes every socket held and stops creating more.
    void release() {
        stop_ = true;
        std::lock_guard<std::mutex> guard(mutex_);
        released_ = true;
        held_.clear();
    }

private:
    void run() {
        while (!stop_) {
            std::unique_ptr<UdpSocket> socket;
            try {
                socket = std::make_unique<UdpSocket>();
            } catch (const Exception&) {
                std::this_thread::yield();
                continue;
            }
            std::lock_guard<std::mutex> guard(mutex_);
            if (released_) break;
            held_.push_back(std::move(socket));
            // Bounded: the oldest go, in batches, long after their handle could have been taken.
            if (held_.size() > 3000) held_.erase(held_.begin(), held_.begin() + 1000);
        }
    }

    std::atomic<bool> stop_;
    std::mutex mutex_;
    bool released_;
    std::deque<std::unique_ptr<UdpSocket>> held_;
    std::thread thread_;
};

// What the cycling thread shares with the test; held by both, so that a cycling thread that
// never returns can be left behind without touching the test's frame.
struct CycleRun {
    std::mutex mutex;
    std::condition_variable finished;
    std::uint32_t cyclesDone = 0;
    std::uint32_t opensFailed = 0;
    bool done = false;
    DatagramStream stream;
    SocketChurn churn;

    bool waitDone(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> lock(mutex);
        return finished.wait_for(lock, bound, [this] { return done; });
    }
};

TEST(AgentChannel, OpenAndCloseCyclesNeverWaitOnAnotherSocket) {
    constexpr std::uint32_t kCycles = 3000;
    auto run = std::make_shared<CycleRun>();
    std::thread cycles([run] {
        for (std::uint32_t cycle = 0; cycle < kCycles; ++cycle) {
            AgentChannel channel;
            try {
                channel.open([](std::uint32_t, std::unique_ptr<ByteBuffer>) {});
                // Every other cycle closes at once, while the new thread is still on its way
                // to its first receive.
                if (cycle % 2 == 0) run->stream.aimAt(channel.localPort());
            } catch (const Exception&) {
                std::lock_guard<std::mutex> guard(run->mutex);
                ++run->opensFailed;
            }
            channel.close();
            std::lock_guard<std::mutex> guard(run->mutex);
            ++run->cyclesDone;
        }
        std::lock_guard<std::mutex> guard(run->mutex);
        run->done = true;
        run->finished.notify_all();
    });

    const bool hung = !run->waitDone(kHangBound);
    // Closing the churned sockets releases a receive that waits on one of them, if it can.
    run->churn.release();
    run->stream.aimAt(0);
    if (hung && !run->waitDone(std::chrono::seconds(10))) {
        cycles.detach();  // still waiting: the process ends with it
    } else {
        cycles.join();
    }
    std::lock_guard<std::mutex> guard(run->mutex);
    EXPECT_FALSE(hung) << "a close waited on a receive after " << run->cyclesDone << " cycles";
    EXPECT_EQ(run->cyclesDone, kCycles);
    EXPECT_EQ(run->opensFailed, 0u);
}

TEST(AgentChannel, AHandlerThatRaisesEndsReceivingAsAnErrorDoes) {
    const struct {
        const char* why;
        void (*raise)();
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }},
        {"a standard error", [] { throw std::runtime_error("handler"); }},
        {"anything", [] { throw 7; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::atomic<std::uint32_t> calls{0};
        AgentChannel channel;
        channel.open([&](std::uint32_t, std::unique_ptr<ByteBuffer>) {
            ++calls;
            c.raise();
        });
        UdpSocket sender;
        for (int datagram = 0; datagram < 3; ++datagram) {
            ByteBuffer bytes(std::string("x"));
            sender.sendTo(SocketAddress(kLoopback, channel.localPort()), bytes);
            ::Sleep(100);
        }
        channel.close();
        EXPECT_EQ(calls, 1u);  // the thread ended at the first raise
    }
}

// Under Wine a datagram between two loopback sockets always comes from 127.0.0.1 (a UDP socket
// bound to an interface's address is bound to any address of that interface), so the receive
// reports, in place of the sender, the address that the datagram's four bytes name.
struct SenderOfTheBytes {
    using RecvFrom = decltype(IpLibrary::recvfrom);
    static inline RecvFrom systemRecvFrom = nullptr;

    static int WSAAPI recvfrom(SOCKET s, char* bytes, int length, int flags, sockaddr* from, int* fromLength) {
        const int result = systemRecvFrom(s, bytes, length, flags, from, fromLength);
        if (result == 4 && from != nullptr) std::memcpy(&reinterpret_cast<sockaddr_in*>(from)->sin_addr, bytes, 4);
        return result;
    }
};

TEST(AgentChannel, TheHandlerIsToldWhoSentEachDatagram) {
    ReplacedIpEntry<SenderOfTheBytes::RecvFrom> receive(&IpLibrary::recvfrom, &SenderOfTheBytes::recvfrom);
    SenderOfTheBytes::systemRecvFrom = receive.previous();
    // In host order, as the handler gets them; sent in network order.
    const std::vector<std::uint32_t> senders = {0x0A010203, 0xC0A80164, 0x00000000, 0xFFFFFFFF, 0x0A010203};
    std::mutex mutex;
    std::vector<std::uint32_t> heard;
    {
        AgentChannel channel;
        channel.open([&](std::uint32_t sender, std::unique_ptr<ByteBuffer> datagram) {
            std::lock_guard<std::mutex> guard(mutex);
            if (datagram) heard.push_back(sender);
        });
        UdpSocket socket;
        for (std::size_t sent = 0; sent < senders.size(); ++sent) {
            const std::uint8_t address[4] = {
                static_cast<std::uint8_t>(senders[sent] >> 24), static_cast<std::uint8_t>(senders[sent] >> 16),
                static_cast<std::uint8_t>(senders[sent] >> 8), static_cast<std::uint8_t>(senders[sent])};
            ByteBuffer bytes(address, 4);
            socket.sendTo(SocketAddress(kLoopback, channel.localPort()), bytes);
            for (int waited = 0; waited < 250; ++waited) {  // in order: one at a time
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    if (heard.size() > sent) break;
                }
                ::Sleep(20);
            }
        }
        channel.close();
    }
    EXPECT_EQ(heard, senders);
}

}  // namespace
