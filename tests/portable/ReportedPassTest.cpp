/*
 * Runs a ReportedPass around a scripted inner pass and reads back what reached the SearchReport. A
 * query's code goes through the wrapper to the caller unchanged and is counted in the report on
 * the way; finish replaces the inner tally's record count with the growth of a running total, read
 * through a callback. The test owns that total and the inner pass adds to it in finish. The report
 * has to be started before the first query, or it holds nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "discovery/ReportedPass.h"
#include "discovery/SearchReport.h"
#include "text/TaggedText.h"

namespace {

// A pass whose sends give the codes it is handed, in turn, and whose finish stores `records`
// records and gives the tally it is handed.
class ScriptedPass : public OpenPass {
public:
    ScriptedPass(std::vector<std::uint32_t> codes, PassTally tally, std::uint64_t records, std::uint64_t& stored)
        : codes_(std::move(codes)), tally_(tally), records_(records), stored_(stored) {}
    // at() throws once more queries are sent than codes were given, so an extra call by the
    // wrapper fails the test instead of reading past the end.
    std::uint32_t sendQuery() override { return codes_.at(sent_++); }
    PassTally finish() override {
        stored_ += records_;
        return tally_;
    }

private:
    std::vector<std::uint32_t> codes_;
    PassTally tally_;
    std::uint64_t records_;
    std::uint64_t& stored_;
    std::size_t sent_ = 0;
};

std::string element(const std::string& text, const char* name) {
    std::string value;
    EXPECT_TRUE(getTagValue(text, name, value)) << name << " in " << text;
    return value;
}

TEST(ReportedPass, ReportsEachSendWithItsCodeAndTheEndWithWhatThePassStored) {
    struct Case {
        const char* why;
        std::vector<std::uint32_t> codes;
        std::uint64_t storedBefore;  // records of earlier passes
        std::uint64_t records;       // records this pass stores
        bool finished;
        const char* queries;
        const char* failed;
        const char* byCode;
        const char* passes;
        const char* records_;
        const char* refused;
    };
    const Case cases[] = {
        {"every send left", {0, 0}, 0, 3, true, "2", "0", "", "1", "3", "4"},
        {"failed sends by code", {10051, 0, 10051, 10065}, 0, 0, true, "4", "3", "10051:2;10065:1;", "1", "0", "4"},
        {"only the records this pass added", {0}, 7, 2, true, "1", "0", "", "1", "2", "4"},
        {"a pass that never finished reports no end", {0, 10065}, 0, 5, false, "2", "1", "10065:1;", "0", "0", "0"},
    };
    const SearchTarget target{0x0A0102FF, 0xFFFFFF00, false, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SearchReport report;
        report.start(1000);
        std::uint64_t stored = c.storedBefore;
        PassTally tally;
        tally.replies = 9;
        tally.refused = 4;
        tally.records = 99;  // the wrapper counts them where they are stored
        {
            // The inner block destroys the pass before the report is read, so the row without
            // finish also checks that destruction adds no end: PASSES, RECORDS and OVERSHARE stay
            // 0 while its two queries still count.
            ReportedPass pass(std::make_unique<ScriptedPass>(c.codes, tally, c.records, stored), report, target,
                              [&stored] { return stored; });
            for (std::size_t sent = 0; sent < c.codes.size(); ++sent) EXPECT_EQ(pass.sendQuery(), c.codes[sent]);
            if (c.finished) {
                // With 7 records stored before and 2 by this pass, the total goes from 7 to 9, so
                // the result is 2, neither 9 nor the tally's 99.
                EXPECT_EQ(pass.finish().records, c.records);
            }
        }
        const std::vector<std::string> texts = report.texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(element(texts[1], "TARGET"), "10.1.2.255");
        EXPECT_EQ(element(texts[1], "QUERIES"), c.queries);
        EXPECT_EQ(element(texts[1], "FAILEDSENDS"), c.failed);
        EXPECT_EQ(element(texts[1], "SENDERRORS"), c.byCode);
        EXPECT_EQ(element(texts[1], "PASSES"), c.passes);
        EXPECT_EQ(element(texts[1], "RECORDS"), c.records_);
        EXPECT_EQ(element(texts[1], "OVERSHARE"), c.refused);
    }
}

}  // namespace
