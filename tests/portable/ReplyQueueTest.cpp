#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "discovery/ReplyQueue.h"
#include "net/ByteBuffer.h"

namespace {

std::unique_ptr<ByteBuffer> datagramOf(std::uint32_t size, std::uint8_t fill) {
    return std::make_unique<ByteBuffer>(size, fill);
}

TEST(ReplyQueue, KeepsWhatFitsInOrderAndCountsTheRest) {
    const struct {
        const char* why;
        ReplyQueue::Limits limits;
        std::vector<std::uint32_t> sizes;  // pushed in this order
        std::vector<std::uint32_t> kept;   // sizes popped, in order
    } cases[] = {
        {"all fit", {10, 1000}, {100, 200, 300}, {100, 200, 300}},
        {"count reached", {2, 1000}, {100, 200, 300}, {100, 200}},
        {"bytes reached", {10, 500}, {300, 300, 100}, {300, 100}},  // a later small one still fits
        {"bytes met exactly", {10, 600}, {300, 300, 1}, {300, 300}},
        {"empty datagrams count too", {2, 1000}, {0, 0, 0}, {0, 0}},
        {"one larger than the bound", {10, 99}, {100}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyQueue queue(c.limits);
        std::size_t accepted = 0;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            if (queue.push(datagramOf(c.sizes[i], static_cast<std::uint8_t>(i)))) ++accepted;
        }
        EXPECT_EQ(accepted, c.kept.size());
        EXPECT_EQ(queue.size(), c.kept.size());
        EXPECT_EQ(queue.dropped(), c.sizes.size() - c.kept.size());
        std::size_t bytes = 0;
        for (const std::uint32_t size : c.kept) bytes += size;
        EXPECT_EQ(queue.bytes(), bytes);
        for (const std::uint32_t size : c.kept) {
            const std::unique_ptr<ByteBuffer> datagram = queue.pop();
            ASSERT_NE(datagram, nullptr);
            EXPECT_EQ(datagram->remaining(), size);
        }
        EXPECT_EQ(queue.pop(), nullptr);
        EXPECT_TRUE(queue.empty());
        EXPECT_EQ(queue.bytes(), 0u);
    }
}

TEST(ReplyQueue, PassLimitsHoldThousandsOfRealReplies) {
    // A real reply is a few hundred bytes: 8192 of 400 bytes all fit, and the count bound is
    // the one that stops more.
    ReplyQueue queue;
    std::size_t kept = 0;
    for (int i = 0; i < 8192; ++i) kept += queue.push(datagramOf(400, 1)) ? 1 : 0;
    EXPECT_EQ(kept, 8192u);
    EXPECT_FALSE(queue.push(datagramOf(400, 1)));
    // The largest datagram a receive takes: the bytes bound comes first.
    ReplyQueue large;
    std::size_t largeKept = 0;
    for (int i = 0; i < 1000; ++i) largeKept += large.push(datagramOf(8192, 1)) ? 1 : 0;
    EXPECT_EQ(largeKept, (4u << 20) / 8192);
}

}  // namespace
