/*
 * Checks the send schedule that planQueries computes from passes, copies, time-out and rate. Each
 * plan is flattened to one string, so due times and order are compared together. No clock is
 * involved: due times are microseconds counted from 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/QueryPlan.h"

namespace {

// "due:pass.copy" for each planned query, in order.
std::string describe(const std::vector<PlannedQuery>& plan) {
    std::string text;
    for (const PlannedQuery& query : plan) {
        if (!text.empty()) text += ' ';
        text += std::to_string(query.dueMicros) + ':' + std::to_string(query.pass) + '.' + std::to_string(query.copy);
    }
    return text;
}

TEST(QueryPlan, CopiesAndPacing) {
    // In the row with the 4 ms time-out, half of it would put the second copies at 2000. At 1000 a
    // second the first queries take 0, 1000 and 2000, so the copies start at 3000.
    const struct {
        const char* why;
        std::size_t passes;
        std::uint32_t queries;
        std::uint32_t timeoutMs;
        std::uint32_t rate;
        const char* plan;
    } cases[] = {
        {"one query each, no pacing: all at once in pass order", 3, 1, 1000, 0, "0:0.0 0:1.0 0:2.0"},
        {"two copies: the second at half the time-out", 2, 2, 1000, 0, "0:0.0 0:1.0 500000:0.1 500000:1.1"},
        {"three copies: a quarter apart", 1, 3, 1000, 0, "0:0.0 250000:0.1 500000:0.2"},
        {"a rate spaces the first copies", 3, 1, 1000, 1000, "0:0.0 1000:1.0 2000:2.0"},
        {"copies fall between paced first queries", 3, 2, 4, 1000, "0:0.0 1000:1.0 2000:2.0 3000:0.1 4000:1.1 5000:2.1"},
        {"nothing to send", 0, 2, 1000, 0, ""},
        {"no query count counts as one", 2, 0, 1000, 0, "0:0.0 0:1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(describe(planQueries(c.passes, c.queries, c.timeoutMs, c.rate)), c.plan);
    }
}

TEST(QueryPlan, ASweepOfAThousandHostsSendsForHalfASecondAtTwoThousandASecond) {
    const std::vector<PlannedQuery> plan = planQueries(1022, 1, 1000, 2000);
    ASSERT_EQ(plan.size(), 1022u);
    // 2000 a second is one every 500 microseconds; the first is due at 0, so the last of 1022 is
    // due at 510500.
    EXPECT_EQ(plan.back().dueMicros, 1021u * 500u);
}

}  // namespace
