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
    ReplyBudget budget(ReplyBudget::kWindowBytes, kPasses);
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
    struct Take {
        int pass;
        std::size_t charge;
        bool fits;
    };
    const struct {
        const char* why;
        std::vector<Take> takes;
        std::size_t ownAfter;
        std::size_t commonAfter;
    } cases[] = {
        // A budget of 1,000 for 5 passes: shares of 100 and a common half of 500.
        {"within the share", {{0, 100, true}}, 100, 0},
        {"across the share", {{0, 60, true}, {0, 80, true}}, 100, 40},
        {"beyond the share", {{0, 200, true}, {0, 50, true}}, 100, 150},
        {"common half full", {{0, 580, true}, {0, 50, false}}, 100, 480},
        {"common half met exactly", {{0, 580, true}, {0, 20, true}}, 100, 500},
        {"share still free when the common half is full", {{0, 600, true}, {1, 50, true}}, 150, 500},
        {"a refused charge counts nothing", {{0, 600, true}, {0, 1, false}, {1, 100, true}}, 200, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyBudget budget(1000, 5);
        ASSERT_EQ(budget.share(), 100u);
        ReplyBudget::Account accounts[2];
        for (const Take& take : c.takes) EXPECT_EQ(budget.take(accounts[take.pass], take.charge), take.fits);
        EXPECT_EQ(budget.ownInUse(), c.ownAfter);
        EXPECT_EQ(budget.sharedInUse(), c.commonAfter);
        EXPECT_EQ(accounts[0].held() + accounts[1].held(), c.ownAfter + c.commonAfter);
    }
}

TEST(ReplyBudget, TheShareServesTheWindowAndNeverGoesBelowTheFloor) {
    const struct {
        const char* why;
        std::size_t slots;
        std::size_t floor;
        std::size_t share;
    } cases[] = {
        {"a group of 64, as before", 64, 0, (32u << 20) / 64},
        {"1,024 subnet passes", 1024, ReplyBudget::kShareFloor, 32u << 10},
        {"2,048 passes meet the floor", 2048, ReplyBudget::kShareFloor, 16u << 10},
        {"65,536 range passes keep the floor", 65536, ReplyBudget::kShareFloor, ReplyBudget::kShareFloor},
        {"without a floor 65,536 passes get less than one reply", 65536, 0, 512},
        {"no slots count as one", 0, 0, 32u << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ReplyBudget(ReplyBudget::kWindowBytes, c.slots, c.floor).share(), c.share);
    }
    // A floor above the half is held to the half.
    EXPECT_EQ(ReplyBudget(1000, 1, 4000).share(), 500u);
}

TEST(ReplyBudget, ThePassesOfAWindowNeverHoldMoreThanTheBudget) {
    // 65,536 open passes each flooded beyond the floor: what they keep together stays within the
    // budget, though the floors together promise far more than its first half.
    constexpr std::size_t kPasses = 65536;
    ReplyBudget budget(ReplyBudget::kWindowBytes, kPasses, ReplyBudget::kShareFloor);
    std::vector<ReplyBudget::Account> accounts(kPasses);
    std::size_t kept = 0;
    for (auto& account : accounts) {
        for (int datagram = 0; datagram < 4; ++datagram) {
            if (budget.take(account, ReplyBudget::chargeOf(8000))) kept += ReplyBudget::chargeOf(8000);
        }
    }
    EXPECT_LE(kept, ReplyBudget::kWindowBytes);
    EXPECT_GT(kept, ReplyBudget::kWindowBytes - 2 * ReplyBudget::chargeOf(8000));
    EXPECT_EQ(budget.ownInUse() + budget.sharedInUse(), kept);
}

TEST(ReplyBudget, WhatAPassGivesBackServesThePassesThatOpenLater) {
    const struct {
        const char* why;
        bool giveBack;
        bool laterFits;
    } cases[] = {
        {"the first passes still hold everything", false, false},
        {"the first passes ended and gave back", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyBudget budget(10000, 2);  // shares of 2,500, a common half of 5,000
        ReplyBudget::Account first;
        ReplyBudget::Account second;
        ASSERT_TRUE(budget.take(first, 5000));
        ASSERT_TRUE(budget.take(second, 5000));
        ASSERT_FALSE(budget.take(second, 1));
        if (c.giveBack) {
            budget.give(first, first.held());
            budget.give(second, second.held());
            EXPECT_EQ(first.held() + second.held(), 0u);
            EXPECT_EQ(budget.ownInUse() + budget.sharedInUse(), 0u);
        }
        ReplyBudget::Account later;
        EXPECT_EQ(budget.take(later, 5000), c.laterFits);
    }
}

TEST(ReplyBudget, AQueueGivesBackWhatItHeldAsItsDatagramsLeave) {
    const struct {
        const char* why;
        void (*empty)(std::unique_ptr<ReplyQueue>&);
    } cases[] = {
        {"popped", [](std::unique_ptr<ReplyQueue>& queue) { while (queue->pop().datagram) {} }},
        {"cleared", [](std::unique_ptr<ReplyQueue>& queue) { queue->clear(); }},
        {"destroyed", [](std::unique_ptr<ReplyQueue>& queue) { queue.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyBudget budget(1u << 20, 4);
        auto queue = std::make_unique<ReplyQueue>();
        queue->shareBudget(&budget);
        // Beyond its share of 128 KiB: both halves hold a part.
        ASSERT_EQ(flood(*queue, 300, 1000), 300u);
        ASSERT_GT(budget.sharedInUse(), 0u);
        c.empty(queue);
        EXPECT_EQ(budget.ownInUse(), 0u);
        EXPECT_EQ(budget.sharedInUse(), 0u);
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
        ReplyBudget::Account pass;
        ASSERT_TRUE(budget.take(pass, c.held));
        // Another pass beyond its share holds the rest of the common half in use.
        ReplyBudget::Account other;
        ASSERT_TRUE(budget.take(other, 100 + c.commonUsedBefore - pass.common));
        ASSERT_EQ(budget.sharedInUse(), c.commonUsedBefore);
        budget.give(pass, c.charge);
        EXPECT_EQ(budget.sharedInUse(), c.commonUsedAfter);
        EXPECT_EQ(pass.held(), c.held - c.charge);
        // Taking the same charge again puts the common half where it was.
        EXPECT_TRUE(budget.take(pass, c.charge));
        EXPECT_EQ(budget.sharedInUse(), c.commonUsedBefore);
    }
}

}  // namespace
