#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "discovery/OpenPass.h"
#include "discovery/SearchTargets.h"

class SearchReport;

// A pass whose queries and end go into the search's report, under its target: each query with
// the code its send gave, and at its end what it kept and left out, with the records it stored
// (the growth of the owner's stored records over its finish, which runs on the run's thread,
// one pass at a time). A pass destroyed without finish() reports no end, as it stores nothing.
class ReportedPass : public OpenPass {
public:
    using StoredRecords = std::function<std::uint64_t()>;

    // The report and the count of stored records must outlive the pass.
    ReportedPass(std::unique_ptr<OpenPass> pass, SearchReport& report, const SearchTarget& target,
                 StoredRecords storedRecords);
    ~ReportedPass() override;
    ReportedPass(const ReportedPass&) = delete;
    ReportedPass& operator=(const ReportedPass&) = delete;

    std::uint32_t sendQuery() override;
    PassTally finish() override;

private:
    std::unique_ptr<OpenPass> pass_;
    SearchReport& report_;
    SearchTarget target_;
    StoredRecords storedRecords_;
};
