#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "discovery/ReplyBudget.h"
#include "discovery/ReplyQueue.h"
#include "net/ByteBuffer.h"

namespace {

// Pushes `count` datagrams of `size` bytes into the queue; returns how many it kept.
std::size_t flood(ReplyQueue& queue, std::size_t count, std::uint32_t size) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (queue.push(0x0A000001, std::make_unique<ByteBuffer>(size, 0x41))) ++kept;
    }
    return kept;
}

TEST(ReplyBudget, AFloodOfEveryPassIsHeldWithinTheBudget) {
    constexpr std::size_t kPasses = 16;
    constexpr std::size_t kBudget = 1u << 20;
    ReplyBudget budget(kBudget, kPasses);
    std::vector<std::unique_ptr<ReplyQueue>> queues;
    std::size_t charged = 0;
    for (std::size_t pass = 0; pass < kPasses; ++pass) {
        queues.push_back(std::make_unique<ReplyQueue>());
        queues.back()->shareBudget(&budget);
        charged += flood(*queues.back(), 4000, 1000) * ReplyBudget::chargeOf(1000);
    }
    EXPECT_LE(charged, kBudget);
    // Without the budget each pass would have kept its own 4 MiB bound: 64 MiB.
    EXPECT_GT(charged, kBudget - kPasses * ReplyBudget::chargeOf(1000));
}

TEST(ReplyBudget, AFloodOnOnePassLeavesTheOthersTheirShare) {
    constexpr std::size_t kPasses = 64;
    ReplyBudget budget(ReplyBudget::kGroupBytes, kPasses);
    ReplyQueue flooded;
    flooded.shareBudget(&budget);
    // The flooded pass takes its share and the whole common half; its own bound still holds.
    EXPECT_EQ(flood(flooded, 20000, 500), ReplyQueue::kPassLimits.datagrams);
    ReplyQueue quiet;
    quiet.shareBudget(&budget);
    // A later pass's ordinary answers (a few hundred replies of 400 bytes) still fit its share.
    const std::size_t share = budget.share() / ReplyBudget::chargeOf(400);
    EXPECT_GE(share, 300u);
    EXPECT_EQ(flood(quiet, share, 400), share);
}

TEST(ReplyBudget, ASharerBeyondItsShareTakesFromTheCommonHalfOnly) {
    const struct {
        const char* why;
        std::size_t held;
        std::size_t charge;
        std::size_t commonUsedBefore;
        bool fits;
        std::size_t commonUsedAfter;
    } cases[] = {
        // A budget of 1,000 for 5 passes: shares of 100 and a common half of 500.
        {"within the share", 0, 100, 0, true, 0},
        {"across the share", 60, 80, 0, true, 40},
        {"beyond the share", 200, 50, 0, true, 50},
        {"common half full", 200, 50, 480, false, 480},
        {"common half met exactly", 200, 20, 480, true, 500},
        {"share still free when the common half is full", 10, 50, 500, true, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyBudget budget(1000, 5);
        ASSERT_EQ(budget.share(), 100u);
        if (c.commonUsedBefore > 0) {
            ASSERT_TRUE(budget.take(100, c.commonUsedBefore));
        }
        EXPECT_EQ(budget.take(c.held, c.charge), c.fits);
        EXPECT_EQ(budget.sharedInUse(), c.commonUsedAfter);
    }
}

TEST(ReplyBudget, WhatAPassGivesBackReturnsOnlyWhatItTookFromTheCommonHalf) {
    const struct {
        const char* why;
        std::size_t held;    // before giving back
        std::size_t charge;  // given back
        std::size_t commonUsedBefore;
        std::size_t commonUsedAfter;
    } cases[] = {
        // A budget of 1,000 for 5 passes: shares of 100 and a common half of 500.
        {"within the share", 80, 50, 0, 0},
        {"across the share", 140, 60, 40, 0},
        {"beyond the share", 250, 50, 150, 100},
        {"all of it beyond the share, met exactly", 150, 50, 50, 0},
        {"the common half that others use stays theirs", 140, 60, 300, 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyBudget budget(1000, 5);
        ASSERT_EQ(budget.share(), 100u);
        if (c.commonUsedBefore > 0) {
            ASSERT_TRUE(budget.take(100, c.commonUsedBefore));
        }
        budget.giveBack(c.held, c.charge);
        EXPECT_EQ(budget.sharedInUse(), c.commonUsedAfter);
        // Taking the same charge again puts the common half where it was.
        EXPECT_TRUE(budget.take(c.held - c.charge, c.charge));
        EXPECT_EQ(budget.sharedInUse(), c.commonUsedBefore);
    }
}

}  // namespace
