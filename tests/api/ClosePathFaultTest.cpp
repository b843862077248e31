#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "api/AllocationFaults.h"
#include "discovery/AgentChannel.h"
#include "discovery/ChannelReceiver.h"
#include "net/ByteBuffer.h"

// Closing a channel must never raise: it runs in destructors (the pass's chain, the agents),
// also while an exception unwinds. Every datagram of these tests goes to 127.0.0.1 only.

namespace {

// The close wakes the receiving thread with a datagram; with every allocation failing it still
// wakes and ends the thread and releases everything: nothing on the path needs memory.
TEST(ClosePathFaults, AChannelClosesWhileEveryAllocationFails) {
    struct CloseCase {
        const char* what;
        void (*close)(std::unique_ptr<AgentChannel>&);
    };
    const CloseCase cases[] = {
        {"close()", [](std::unique_ptr<AgentChannel>& channel) { channel->close(); }},
        {"stop() then close()",
         [](std::unique_ptr<AgentChannel>& channel) {
             channel->stop();
             channel->close();
         }},
        {"the destructor", [](std::unique_ptr<AgentChannel>& channel) { channel.reset(); }},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        allocationFaults::disarm();
        auto channel = std::make_unique<AgentChannel>();
        channel->open([](std::uint32_t, std::unique_ptr<ByteBuffer>) {});
        ASSERT_NE(channel->localPort(), 0);
        allocationFaults::failFromOnThisThread(1);
        c.close(channel);
        EXPECT_EQ(allocationFaults::disarm(), 0u);
        if (channel) {
            EXPECT_FALSE(channel->isOpen());
            EXPECT_EQ(channel->localPort(), 0);
        }
    }
}

// A channel that leaves a receiver which goes on running for others hands its socket over and
// wakes the thread; with every allocation failing it still leaves, and is handed nothing more.
TEST(ClosePathFaults, AChannelLeavesARunningSharedReceiverWhileEveryAllocationFails) {
    struct LeaveCase {
        const char* what;
        bool destroy;
    };
    const LeaveCase cases[] = {{"close()", false}, {"the destructor", true}};
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        allocationFaults::disarm();
        ChannelReceiver receiver;
        receiver.start();
        AgentChannel other;
        other.open([](std::uint32_t, std::unique_ptr<ByteBuffer>) {}, receiver);
        auto channel = std::make_unique<AgentChannel>();
        channel->open([](std::uint32_t, std::unique_ptr<ByteBuffer>) {}, receiver);
        ASSERT_EQ(receiver.channelCount(), 2u);
        allocationFaults::failFromOnThisThread(1);
        if (c.destroy) {
            channel.reset();
        } else {
            channel->close();
        }
        EXPECT_EQ(allocationFaults::disarm(), 0u);
        EXPECT_EQ(receiver.channelCount(), 1u);
        EXPECT_TRUE(receiver.isRunning());
        if (channel) {
            EXPECT_FALSE(channel->isOpen());
        }
    }
}

// The same while an exception unwinds the owner of an open channel: a throw from its destructor
// would end the process at once.
TEST(ClosePathFaults, AChannelClosesWhileAnExceptionUnwindsAndMemoryIsOut) {
    allocationFaults::disarm();
    bool caught = false;
    try {
        AgentChannel channel;
        channel.open([](std::uint32_t, std::unique_ptr<ByteBuffer>) {});
        allocationFaults::failFromOnThisThread(1);
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        caught = true;
    }
    EXPECT_EQ(allocationFaults::disarm(), 0u);
    EXPECT_TRUE(caught);
}

}  // namespace
