#include "discovery/QueryPlan.h"

#include <algorithm>

std::vector<PlannedQuery> planQueries(std::size_t passes, std::uint32_t queries, std::uint32_t timeoutMs,
                                      std::uint32_t rate) {
    const std::uint32_t copies = std::max<std::uint32_t>(queries, 1);
    const std::uint64_t spacing = copies < 2 ? 0 : std::uint64_t{timeoutMs} * 1000 / (2 * (copies - 1));
    const std::uint64_t gap = rate == 0 ? 0 : 1000000 / rate;
    std::vector<PlannedQuery> plan;
    plan.reserve(passes * copies);
    // Due times before pacing: the first copies one gap apart (the rate's own order), each
    // pass's later copies at their spacing from its first.
    for (std::uint32_t copy = 0; copy < copies; ++copy) {
        for (std::size_t pass = 0; pass < passes; ++pass) {
            plan.push_back({pass * gap + copy * spacing, static_cast<std::uint32_t>(pass), copy});
        }
    }
    // At one due time, earlier copies first, then in pass order. (A total order: std::sort then
    // needs no temporary buffer, whose failed allocation std::stable_sort would hide.)
    std::sort(plan.begin(), plan.end(), [](const PlannedQuery& a, const PlannedQuery& b) {
        if (a.dueMicros != b.dueMicros) return a.dueMicros < b.dueMicros;
        if (a.copy != b.copy) return a.copy < b.copy;
        return a.pass < b.pass;
    });
    // Paced: no send less than one gap after the one before it.
    for (std::size_t at = 1; at < plan.size(); ++at) {
        plan[at].dueMicros = std::max(plan[at].dueMicros, plan[at - 1].dueMicros + gap);
    }
    return plan;
}
