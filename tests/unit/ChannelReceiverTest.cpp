#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "discovery/AgentChannel.h"
#include "discovery/ChannelReceiver.h"
#include "net/ByteBuffer.h"
#include "net/Exception.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "settings/IpLibrary.h"
#include "support/ReplacedIpEntry.h"

// Every datagram of these tests goes to 127.0.0.1 only.

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// What the handler of one channel saw: datagrams meant for another port, and datagrams after
// its close returned. Shared with the handler, which may outlive nothing but must not touch a
// destroyed frame.
struct Seen {
    std::uint16_t port = 0;
    std::atomic<bool> closed{false};
    std::atomic<std::uint32_t> received{0};
    std::atomic<std::uint32_t> foreign{0};
    std::atomic<std::uint32_t> afterClose{0};
};

// Sends to every port in its list, round and round; each datagram holds the port it was sent to.
class PortStream {
public:
    PortStream() : stop_(false) {
        socket_.bind(SocketAddress(kLoopback, 0));
        thread_ = std::thread([this] { run(); });
    }
    ~PortStream() {
        stop_ = true;
        thread_.join();
    }
    void aimAt(const std::vector<std::uint16_t>& ports) {
        std::lock_guard<std::mutex> guard(mutex_);
        ports_ = ports;
    }

private:
    void run() {
        for (std::uint32_t sent = 0; !stop_; ++sent) {
            std::vector<std::uint16_t> ports;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                ports = ports_;
            }
            for (const std::uint16_t port : ports) {
                ByteBuffer datagram(std::to_string(port));
                try {
                    socket_.sendTo(SocketAddress(kLoopback, port), datagram);
                } catch (const Exception&) {
                    // A port closed meanwhile: ignore it.
                }
            }
            if (ports.empty() || sent % 8 == 0) std::this_thread::yield();
        }
    }

    UdpSocket socket_;
    std::mutex mutex_;
    std::vector<std::uint16_t> ports_;
    std::atomic<bool> stop_;
    std::thread thread_;
};

// Creates sockets all the time and keeps the newest open, so that a handle value that the
// receiver frees is soon taken by a socket that no channel owns.
class SocketChurn {
public:
    SocketChurn() : stop_(false) {
        thread_ = std::thread([this] { run(); });
    }
    ~SocketChurn() {
        stop_ = true;
        thread_.join();
    }

private:
    void run() {
        std::deque<std::unique_ptr<UdpSocket>> held;
        while (!stop_) {
            try {
                held.push_back(std::make_unique<UdpSocket>());
            } catch (const Exception&) {
                std::this_thread::yield();
            }
            if (held.size() > 500) held.erase(held.begin(), held.begin() + 100);
        }
    }

    std::atomic<bool> stop_;
    std::thread thread_;
};

// Watches the socket library for a handle closed while a select waits on it: the value may then
// go to another socket at once, and Windows fails the wait (WSAENOTSOCK) or reads another
// socket's datagrams in its place. Wine shows neither, so the rule is checked at the calls.
struct WaitWatch {
    static std::mutex mutex;
    static std::multiset<SOCKET> waiting;
    static std::atomic<std::uint32_t> closedWhileWaited;
    static ReplacedIpEntry<decltype(IpLibrary::select)>* select;
    static ReplacedIpEntry<decltype(IpLibrary::closesocket)>* close;

    static int WSAAPI watchedSelect(int count, fd_set* read, fd_set* write, fd_set* except, const timeval* timeout) {
        std::vector<SOCKET> handles;
        // The set may hold more handles than the declared array (see SocketSet).
        const SOCKET* first = read == nullptr ? nullptr : &read->fd_array[0];
        if (read != nullptr) handles.assign(first, first + read->fd_count);
        {
            std::lock_guard<std::mutex> guard(mutex);
            waiting.insert(handles.begin(), handles.end());
        }
        const int result = select->previous()(count, read, write, except, timeout);
        std::lock_guard<std::mutex> guard(mutex);
        for (const SOCKET handle : handles) waiting.erase(waiting.find(handle));
        return result;
    }
    static int WSAAPI watchedClose(SOCKET handle) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (waiting.count(handle) != 0) ++closedWhileWaited;
        }
        return close->previous()(handle);
    }
};
std::mutex WaitWatch::mutex;
std::multiset<SOCKET> WaitWatch::waiting;
std::atomic<std::uint32_t> WaitWatch::closedWhileWaited{0};
ReplacedIpEntry<decltype(IpLibrary::select)>* WaitWatch::select = nullptr;
ReplacedIpEntry<decltype(IpLibrary::closesocket)>* WaitWatch::close = nullptr;

std::uint16_t portOf(const ByteBuffer& datagram) {
    const std::string text(reinterpret_cast<const char*>(datagram.data()), datagram.remaining());
    return static_cast<std::uint16_t>(std::stoul(text.empty() ? std::string("0") : text));
}

// Opens a channel on the receiver whose handler checks what it is handed against `seen`.
std::unique_ptr<AgentChannel> openChecked(ChannelReceiver& receiver, const std::shared_ptr<Seen>& seen) {
    auto channel = std::make_unique<AgentChannel>();
    channel->open(
        [seen](std::uint32_t sender, std::unique_ptr<ByteBuffer> datagram) {
            if (seen->closed) ++seen->afterClose;
            if (sender != kLoopback || portOf(*datagram) != seen->port) ++seen->foreign;
            ++seen->received;
        },
        receiver);
    seen->port = channel->localPort();
    return channel;
}

TEST(ChannelReceiver, ChannelsComeAndGoWhileItRunsAndEachGetsOnlyItsOwnDatagrams) {
    // Rings of channels open at once on one running receiver; every cycle the oldest leaves and
    // a new one joins, while sockets are created all around so that freed handle values are
    // taken at once.
    const struct {
        const char* why;
        std::size_t ring;
        std::uint32_t cycles;
    } cases[] = {
        {"one channel at a time", 1, 1000},
        {"eight at once", 8, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Replaced before any socket of the case exists, put back after they are gone.
        ReplacedIpEntry<decltype(IpLibrary::select)> select(&IpLibrary::select, &WaitWatch::watchedSelect);
        ReplacedIpEntry<decltype(IpLibrary::closesocket)> close(&IpLibrary::closesocket, &WaitWatch::watchedClose);
        WaitWatch::select = &select;
        WaitWatch::close = &close;
        WaitWatch::closedWhileWaited = 0;
        PortStream stream;
        SocketChurn churn;
        ChannelReceiver receiver;
        receiver.start();
        std::deque<std::pair<std::unique_ptr<AgentChannel>, std::shared_ptr<Seen>>> ring;
        std::vector<std::shared_ptr<Seen>> all;
        std::uint32_t receivedByOpenChannels = 0;
        for (std::uint32_t cycle = 0; cycle < c.cycles; ++cycle) {
            auto seen = std::make_shared<Seen>();
            ring.emplace_back(openChecked(receiver, seen), seen);
            all.push_back(seen);
            if (ring.size() > c.ring) {
                receivedByOpenChannels += ring.front().second->received;
                ring.front().first->close();
                ring.front().second->closed = true;
                ring.pop_front();
            }
            std::vector<std::uint16_t> ports;
            for (const auto& open : ring) ports.push_back(open.second->port);
            stream.aimAt(ports);
            if (cycle % 100 == 0) ::Sleep(5);
        }
        // Its wait never failed on a handle closed under it: the last channels are still received.
        EXPECT_TRUE(receiver.isRunning());
        std::uint32_t before = 0;
        for (const auto& open : ring) before += open.second->received;
        std::uint32_t after = before;
        for (int waited = 0; waited < 300 && after == before; ++waited) {
            ::Sleep(10);
            after = 0;
            for (const auto& open : ring) after += open.second->received;
        }
        EXPECT_GT(after, before);
        stream.aimAt({});
        ::Sleep(50);
        for (auto& open : ring) {
            open.first->close();
            open.second->closed = true;
        }
        ::Sleep(50);
        receiver.halt();
        std::uint32_t foreign = 0;
        std::uint32_t afterClose = 0;
        for (const auto& seen : all) {
            foreign += seen->foreign;
            afterClose += seen->afterClose;
        }
        EXPECT_EQ(foreign, 0u);
        EXPECT_EQ(afterClose, 0u);
        EXPECT_EQ(WaitWatch::closedWhileWaited, 0u);
        // The channels that joined while it ran were received.
        EXPECT_GT(receivedByOpenChannels, 0u);
        EXPECT_EQ(receiver.channelCount(), 0u);
    }
}

TEST(ChannelReceiver, ChannelsJoinBeforeOrAfterTheStartAndLeaveBeforeOrAfterTheHalt) {
    const struct {
        const char* why;
        bool joinBeforeStart;
        bool leaveAfterHalt;
        bool received;
    } cases[] = {
        {"before the start, leaving while it runs", true, false, true},
        {"after the start, leaving while it runs", false, false, true},
        {"after the start, leaving after the halt", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ChannelReceiver receiver;
        auto seen = std::make_shared<Seen>();
        std::unique_ptr<AgentChannel> channel;
        if (c.joinBeforeStart) channel = openChecked(receiver, seen);
        receiver.start();
        if (!c.joinBeforeStart) channel = openChecked(receiver, seen);
        EXPECT_EQ(receiver.channelCount(), 1u);
        UdpSocket sender;
        ByteBuffer datagram(std::to_string(seen->port));
        sender.sendTo(SocketAddress(kLoopback, seen->port), datagram);
        for (int waited = 0; waited < 200 && seen->received == 0; ++waited) ::Sleep(10);
        if (c.leaveAfterHalt) receiver.halt();
        channel->close();
        seen->closed = true;
        EXPECT_FALSE(channel->isOpen());
        EXPECT_EQ(receiver.channelCount(), 0u);
        receiver.halt();
        EXPECT_EQ(seen->received > 0, c.received);
        EXPECT_EQ(seen->foreign, 0u);
        EXPECT_EQ(seen->afterClose, 0u);
    }
}

TEST(ChannelReceiver, ASocketLeftToTheThreadIsClosedOnceItCannotBeWaitedOn) {
    // The socket of a channel that left is closed by the thread at its next turn: its port is
    // free again soon after, and so is it after a halt.
    const struct {
        const char* why;
        bool halt;
    } cases[] = {
        {"by the running thread", false},
        {"by the halt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ChannelReceiver receiver;
        receiver.start();
        AgentChannel channel;
        channel.open([](std::uint32_t, std::unique_ptr<ByteBuffer>) {}, receiver);
        const std::uint16_t port = channel.localPort();
        channel.close();
        if (c.halt) receiver.halt();
        bool bound = false;
        for (int tried = 0; tried < 100 && !bound; ++tried) {
            UdpSocket again;
            try {
                again.bind(SocketAddress(0, port));
                bound = true;
            } catch (const Exception&) {
                ::Sleep(20);
            }
        }
        EXPECT_TRUE(bound);
    }
}

}  // namespace
