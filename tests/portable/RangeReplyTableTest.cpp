#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "discovery/RangeReplyTable.h"
#include "discovery/ReplyBudget.h"
#include "net/ByteBuffer.h"

namespace {

// One step of a run on the table: 'o' a pass opens for the host, 'd' a datagram of that size
// arrives from the host, 'c' the host's pass ends.
struct Step {
    char what;
    std::uint32_t host;
    std::uint32_t size;
};

TEST(RangeReplyTable, EachDatagramGoesToTheOpenPassOfItsSender) {
    const struct {
        const char* why;
        std::vector<Step> steps;
        std::map<std::uint32_t, std::vector<std::uint32_t>> kept;  // sizes each closed pass kept, in order
        std::uint64_t strays;
    } cases[] = {
        {"two hosts answer their own passes", {{'o', 10, 0}, {'o', 11, 0}, {'d', 11, 5}, {'d', 10, 6}, {'d', 10, 7},
                                              {'c', 10, 0}, {'c', 11, 0}},
         {{10, {6, 7}}, {11, {5}}}, 0},
        {"an address that no open pass asked is a stray", {{'o', 10, 0}, {'d', 12, 5}, {'d', 10, 6}, {'c', 10, 0}},
         {{10, {6}}}, 1},
        {"before the open and after the close, a host is a stray",
         {{'d', 10, 5}, {'o', 10, 0}, {'d', 10, 6}, {'c', 10, 0}, {'d', 10, 7}}, {{10, {6}}}, 2},
        {"a host that never answered keeps nothing", {{'o', 10, 0}, {'o', 11, 0}, {'d', 11, 3}, {'c', 10, 0},
                                                      {'c', 11, 0}},
         {{10, {}}, {11, {3}}}, 0},
        {"a later pass still finds its host after the front ones ended",
         {{'o', 1, 0}, {'o', 2, 0}, {'o', 3, 0}, {'c', 1, 0}, {'c', 2, 0}, {'d', 3, 9}, {'d', 1, 4}, {'c', 3, 0}},
         {{1, {}}, {2, {}}, {3, {9}}}, 1},
        {"a pass that ends before an older one: both keep theirs",
         {{'o', 1, 0}, {'o', 2, 0}, {'c', 2, 0}, {'d', 1, 8}, {'d', 2, 8}, {'c', 1, 0}}, {{1, {8}}, {2, {}}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        RangeReplyTable table(nullptr);
        std::map<std::uint32_t, std::vector<std::uint32_t>> kept;
        for (const Step& step : c.steps) {
            if (step.what == 'o') table.open(step.host);
            if (step.what == 'd') table.deliver(step.host, std::make_unique<ByteBuffer>(step.size, 1));
            if (step.what == 'c') {
                std::vector<std::uint32_t>& sizes = kept[step.host];
                std::unique_ptr<ReplyQueue> replies = table.close(step.host);
                while (replies) {
                    ReplyQueue::Reply reply = replies->pop();
                    if (!reply.datagram) break;
                    EXPECT_EQ(reply.sender, step.host);
                    sizes.push_back(reply.datagram->remaining());
                }
            }
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(table.strays(), c.strays);
        EXPECT_EQ(table.openCount(), 0u);
    }
}

TEST(RangeReplyTable, APassKeepsWithinItsBoundsAndTheWindowsBudget) {
    const struct {
        const char* why;
        ReplyQueue::Limits limits;
        std::size_t budgetBytes;
        std::size_t kept;
    } cases[] = {
        {"the pass's count", {3, 1u << 20}, 1u << 20, 3},
        {"the budget", {100, 1u << 20}, 2 * ReplyBudget::chargeOf(100) * 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ReplyBudget budget(c.budgetBytes, 1);
        RangeReplyTable table(&budget, c.limits);
        table.open(7);
        for (int datagram = 0; datagram < 10; ++datagram) table.deliver(7, std::make_unique<ByteBuffer>(100u, 1));
        EXPECT_EQ(table.dropped(), 10 - c.kept);
        std::unique_ptr<ReplyQueue> replies = table.close(7);
        ASSERT_NE(replies, nullptr);
        EXPECT_EQ(replies->size(), c.kept);
        replies.reset();
        EXPECT_EQ(budget.ownInUse() + budget.sharedInUse(), 0u);  // what it held went back
    }
}

TEST(RangeReplyTable, SixtyFiveThousandOpenPassesFindTheirHosts) {
    RangeReplyTable table(nullptr);
    constexpr std::uint32_t kFirst = 0x0A000001;
    constexpr std::uint32_t kPasses = 65536;
    for (std::uint32_t at = 0; at < kPasses; ++at) table.open(kFirst + at);
    EXPECT_EQ(table.openCount(), kPasses);
    for (std::uint32_t at = 0; at < kPasses; at += 97) table.deliver(kFirst + at, std::make_unique<ByteBuffer>(4u, 1));
    table.deliver(kFirst + kPasses, std::make_unique<ByteBuffer>(4u, 1));
    table.deliver(kFirst - 1, std::make_unique<ByteBuffer>(4u, 1));
    EXPECT_EQ(table.strays(), 2u);
    std::uint32_t answered = 0;
    for (std::uint32_t at = 0; at < kPasses; ++at) {
        std::unique_ptr<ReplyQueue> replies = table.close(kFirst + at);
        if (replies) {
            EXPECT_EQ(at % 97, 0u);
            ++answered;
        }
    }
    EXPECT_EQ(answered, (kPasses + 96) / 97);
}

}  // namespace
