#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "discovery/ReplyBudget.h"
#include "discovery/ReplyQueue.h"
#include "net/ByteBuffer.h"

namespace {

std::unique_ptr<ByteBuffer> datagramOf(std::uint32_t size, std::uint8_t fill) {
    return std::make_unique<ByteBuffer>(size, fill);
}

constexpr std::uint32_t kSender = 0x0A010203;

TEST(ReplyQueue, KeepsWhatFitsInOrderAndCountsTheRest) {
    const struct {
        const char* why;
        ReplyQueue::Limits limits;
        std::vector<std::uint32_t> sizes;  // pushed in this order, all from one sender
        std::vector<std::uint32_t> kept;   // sizes popped, in order
    } cases[] = {
        {"all fit", {10, 1000}, {100, 200, 300}, {100, 200, 300}},
        {"count reached", {2, 1000}, {100, 200, 300}, {100, 200}},
        {"bytes reached", {10, 500}, {300, 300, 100}, {300, 100}},  // a later small one still fits
        {"bytes met exactly", {10, 600}, {300, 300, 1}, {300, 300}},
        {"empty datagrams count too", {2, 1000}, {0, 0, 0}, {0, 0}},
        {"one larger than the bound", {10, 99}, {100}, {}},
        {"no room at all", {0, 1000}, {1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyQueue queue(c.limits);
        std::size_t accepted = 0;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            if (queue.push(kSender, datagramOf(c.sizes[i], static_cast<std::uint8_t>(i)))) ++accepted;
        }
        EXPECT_EQ(accepted, c.kept.size());
        EXPECT_EQ(queue.size(), c.kept.size());
        EXPECT_EQ(queue.dropped(), c.sizes.size() - c.kept.size());
        EXPECT_EQ(queue.displaced(), 0u);  // one sender never displaces itself
        std::size_t bytes = 0;
        for (const std::uint32_t size : c.kept) bytes += size;
        EXPECT_EQ(queue.bytes(), bytes);
        for (const std::uint32_t size : c.kept) {
            const ReplyQueue::Reply reply = queue.pop();
            ASSERT_NE(reply.datagram, nullptr);
            EXPECT_EQ(reply.datagram->remaining(), size);
            EXPECT_EQ(reply.sender, kSender);
        }
        EXPECT_EQ(queue.pop().datagram, nullptr);
        EXPECT_TRUE(queue.empty());
        EXPECT_EQ(queue.bytes(), 0u);
    }
}

TEST(ReplyQueue, PassLimitsHoldThousandsOfRealReplies) {
    // A real reply is a few hundred bytes: 8192 of 400 bytes all fit, and the count bound is
    // the one that stops more.
    ReplyQueue queue;
    std::size_t kept = 0;
    for (int i = 0; i < 8192; ++i) kept += queue.push(kSender, datagramOf(400, 1)) ? 1 : 0;
    EXPECT_EQ(kept, 8192u);
    EXPECT_FALSE(queue.push(kSender, datagramOf(400, 1)));
    // The largest datagram a receive takes: the bytes bound comes first.
    ReplyQueue large;
    std::size_t largeKept = 0;
    for (int i = 0; i < 1000; ++i) largeKept += large.push(kSender, datagramOf(8192, 1)) ? 1 : 0;
    EXPECT_EQ(largeKept, (4u << 20) / 8192);
}

// One datagram pushed: its sender, its size, and a mark that tells it apart when popped.
struct Push {
    std::uint32_t sender;
    std::uint32_t size;
};

constexpr std::uint32_t kA = 0x0A000001;
constexpr std::uint32_t kB = 0x0A000002;
constexpr std::uint32_t kC = 0x0A000003;
constexpr std::uint32_t kAny = 0x00000000;        // 0.0.0.0
constexpr std::uint32_t kEvery = 0xFFFFFFFF;      // 255.255.255.255

TEST(ReplyQueue, RoomThatRunsShortIsSharedAmongSenders) {
    const struct {
        const char* why;
        ReplyQueue::Limits limits;
        std::vector<Push> pushes;
        std::vector<std::size_t> kept;  // the pushes popped, by their place in `pushes`
        std::size_t dropped;
        std::size_t displaced;
    } cases[] = {
        {"a newcomer displaces the newest datagram of the one sender that filled the room",
         {4, 1000}, {{kA, 10}, {kA, 10}, {kA, 10}, {kA, 10}, {kB, 10}}, {0, 1, 2, 4}, 0, 1},
        {"the sender that holds the most is dropped from, not displaced into",
         {4, 1000}, {{kA, 10}, {kA, 10}, {kA, 10}, {kA, 10}, {kA, 10}}, {0, 1, 2, 3}, 1, 0},
        {"two floods even out, then neither takes from the other",
         {4, 1000}, {{kA, 10}, {kA, 10}, {kA, 10}, {kA, 10}, {kB, 10}, {kB, 10}, {kB, 10}, {kB, 10}},
         {0, 1, 4, 5}, 2, 2},
        {"the kept ones stay in their order of arrival",
         {3, 1000}, {{kA, 10}, {kB, 10}, {kA, 10}, {kC, 10}}, {0, 1, 3}, 0, 1},
        {"bytes short: a larger datagram displaces as many small ones as it needs",
         {100, 1000}, {{kA, 100}, {kA, 100}, {kA, 100}, {kA, 100}, {kA, 100}, {kA, 100}, {kA, 100},
                       {kA, 100}, {kA, 100}, {kA, 100}, {kB, 300}},
         {0, 1, 2, 3, 4, 5, 6, 10}, 0, 3},
        {"the largest holder is the one displaced, not the first sender",
         {4, 1000}, {{kA, 10}, {kB, 10}, {kB, 10}, {kB, 10}, {kC, 10}}, {0, 1, 2, 4}, 0, 1},
        {"a datagram larger than all the room displaces nobody",
         {10, 500}, {{kA, 400}, {kB, 600}}, {0}, 1, 0},
        {"a newcomer would hold more than the largest holder: dropped",
         {2, 1000}, {{kA, 10}, {kC, 10}, {kB, 500}}, {0, 1}, 1, 0},
        {"0.0.0.0 and 255.255.255.255 are senders like any other",
         {3, 1000}, {{kAny, 10}, {kAny, 10}, {kAny, 10}, {kEvery, 10}, {kEvery, 10}}, {0, 1, 3}, 1, 1},
        {"a sender's first datagram is never displaced: with one each, a newcomer finds no share",
         {3, 1000}, {{kA, 10}, {kB, 10}, {kC, 10}, {kAny, 10}}, {0, 1, 2}, 1, 0},
        {"a datagram weighs at least its slot of the count bound: small ones fill the count",
         {4, 4000}, {{kA, 10}, {kA, 10}, {kA, 10}, {kA, 10}, {kB, 800}}, {0, 1, 2, 4}, 0, 1},
        {"and its charge when that is more: large ones fill the bytes",
         {100, 1000}, {{kA, 300}, {kA, 300}, {kA, 300}, {kB, 10}, {kB, 10}, {kB, 10}, {kC, 200}},
         {0, 1, 3, 4, 5, 6}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyQueue queue(c.limits);
        for (std::size_t i = 0; i < c.pushes.size(); ++i) {
            queue.push(c.pushes[i].sender, datagramOf(c.pushes[i].size, static_cast<std::uint8_t>(i)));
        }
        EXPECT_EQ(queue.dropped(), c.dropped);
        EXPECT_EQ(queue.displaced(), c.displaced);
        std::vector<std::size_t> kept;
        for (ReplyQueue::Reply reply = queue.pop(); reply.datagram; reply = queue.pop()) {
            const std::size_t mark = reply.datagram->remaining() == 0 ? 0 : reply.datagram->data()[0];
            EXPECT_EQ(reply.sender, c.pushes[mark].sender);
            kept.push_back(mark);
        }
        EXPECT_EQ(kept, c.kept);
    }
}

// What a flood can do whatever it sends, as long as its senders are fewer than the datagrams a
// pass keeps: every newcomer gets in, beside the flood and within the bounds.
TEST(ReplyQueue, ANewcomerAlwaysGetsInBesideAFlood) {
    const struct {
        const char* why;
        std::size_t floodSenders;
        std::uint32_t smallest;
        std::uint32_t largest;
        std::size_t floodDatagrams;
    } cases[] = {
        {"one sender, small datagrams", 1, 30, 30, 12000},
        {"one sender, the largest datagrams", 1, 8192, 8192, 2000},
        {"a subnet of senders, mixed sizes", 254, 20, 8192, 40000},
        {"many senders, small datagrams", 4000, 30, 60, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyQueue queue;
        std::mt19937 random(7);
        std::uniform_int_distribution<std::uint32_t> size(c.smallest, c.largest);
        for (std::size_t i = 0; i < c.floodDatagrams; ++i) {
            queue.push(kA + static_cast<std::uint32_t>(i % c.floodSenders), datagramOf(size(random), 0xF0));
        }
        EXPECT_GT(queue.dropped() + queue.displaced(), 0u);  // the flood did fill the room
        // Twenty adapters, each one reply of a few hundred bytes from its own address.
        for (std::uint32_t adapter = 0; adapter < 20; ++adapter) {
            EXPECT_TRUE(queue.push(0xC0A80000 + adapter, datagramOf(400, 0x0A)));
        }
        EXPECT_LE(queue.size(), ReplyQueue::kPassLimits.datagrams);
        EXPECT_LE(queue.bytes(), ReplyQueue::kPassLimits.bytes);
        std::size_t adapters = 0;
        for (ReplyQueue::Reply reply = queue.pop(); reply.datagram; reply = queue.pop()) {
            if (reply.datagram->data()[0] == 0x0A) ++adapters;
        }
        EXPECT_EQ(adapters, 20u);
    }
}

TEST(ReplyQueue, ADisplacedDatagramGivesItsShareOfTheBudgetBack) {
    // A budget of 2,000 for 2 passes: shares of 500 and a common half of 1,000. Datagrams of 72
    // bytes are charged 200.
    ReplyBudget budget(2000, 2);
    ASSERT_EQ(ReplyBudget::chargeOf(72), 200u);
    ReplyQueue queue;
    queue.shareBudget(&budget);
    std::size_t kept = 0;
    for (int i = 0; i < 8; ++i) kept += queue.push(kA, datagramOf(72, 1)) ? 1 : 0;
    // 2 within the share, 4.5 of the common half: the eighth does not fit.
    EXPECT_EQ(kept, 7u);
    EXPECT_EQ(budget.sharedInUse(), 900u);
    // A newcomer: one of A's beyond the share goes back to the common half, then the newcomer
    // takes it.
    EXPECT_TRUE(queue.push(kB, datagramOf(72, 2)));
    EXPECT_EQ(queue.displaced(), 1u);
    EXPECT_EQ(queue.size(), 7u);
    EXPECT_EQ(budget.sharedInUse(), 900u);
    // Another pass still has its share of the budget, and what is left of the common half.
    ReplyQueue other;
    other.shareBudget(&budget);
    std::size_t otherKept = 0;
    for (int i = 0; i < 8; ++i) otherKept += other.push(kC, datagramOf(72, 3)) ? 1 : 0;
    EXPECT_EQ(otherKept, 3u);  // 500 of its share, then 100 of the common half's last 100
    EXPECT_EQ(budget.sharedInUse(), 1000u);
}

}  // namespace
