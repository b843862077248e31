#include "discovery/ReportedPass.h"

#include <utility>

#include "discovery/SearchReport.h"

ReportedPass::ReportedPass(std::unique_ptr<OpenPass> pass, SearchReport& report, const SearchTarget& target,
                           StoredRecords storedRecords)
    : pass_(std::move(pass)), report_(report), target_(target), storedRecords_(std::move(storedRecords)) {}

ReportedPass::~ReportedPass() = default;

std::uint32_t ReportedPass::sendQuery() {
    const std::uint32_t code = pass_->sendQuery();
    report_.querySent(target_, code);
    return code;
}

PassTally ReportedPass::finish() {
    const std::uint64_t before = storedRecords_ ? storedRecords_() : 0;
    PassTally tally = pass_->finish();
    // A record that replaces one of the same key adds nothing: the table's growth is what the
    // pass added.
    tally.records = storedRecords_ ? storedRecords_() - before : 0;
    report_.passEnded(target_, tally);
    return tally;
}
