/*
 * Feeds a SearchReport the events of a search and checks the tagged texts it gives back. start
 * opens a search and clears the last one; queries, pass ends and passes that could not open then
 * add to the search's sums and to the entry of their target. Hosts of one range share an entry,
 * and passes beyond the bound on entries share a last one. The search's own text comes first, so
 * the entries begin at index 1, in ascending order of address.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "discovery/SearchReport.h"
#include "text/TaggedText.h"

namespace {

// The parts are shifted without a mask: address(10, 1, 2, 255) is 0x0A0102FF, and a part above 255
// spills into the one on its left.
constexpr std::uint32_t address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

// Shifting a 32-bit value by 32 is undefined, so a prefix of 0 is answered apart; 24 gives ~0 <<
// 8, which is 255.255.255.0.
constexpr std::uint32_t prefix(std::uint32_t bits) { return bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits); }

SearchTarget tableTarget(std::uint32_t target, std::uint32_t mask) { return SearchTarget{target, mask, false, 0}; }
// The flag marks a host taken from a range, and the last field is the number of that range, by
// which the report groups its hosts.
SearchTarget rangeHost(std::uint32_t host, std::uint32_t mask, std::uint32_t range) {
    return SearchTarget{host, mask, true, range};
}

using Elements = std::vector<std::pair<const char*, const char*>>;

// Each element's value in the text; a missing element fails the test.
void expectElements(const std::string& text, const Elements& elements) {
    for (const auto& element : elements) {
        SCOPED_TRACE(element.first);
        std::string value;
        // ASSERT leaves this helper, not the test that called it: the elements after a missing one
        // go unchecked and the test carries on.
        ASSERT_TRUE(getTagValue(text, element.first, value)) << text;
        EXPECT_EQ(value, element.second);
    }
}

std::size_t bytesOf(const std::vector<std::string>& texts) {
    std::size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size() + 1;
    return bytes;
}

TEST(SearchReport, HoldsNothingBeforeTheFirstSearch) {
    SearchReport report;
    // Without a start there is no search to count for, so the query leaves no trace and even the
    // search's own text is absent.
    report.querySent(tableTarget(address(10, 1, 2, 255), prefix(24)), 0);
    EXPECT_TRUE(report.texts().empty());
}

TEST(SearchReport, WritesOnePassAsItsDocumentedElements) {
    SearchReport report;
    report.start(2000);
    const SearchTarget target = tableTarget(address(10, 1, 2, 255), prefix(24));
    report.querySent(target, 0);
    report.querySent(target, 10065);
    PassTally tally;
    // The counts all differ, so two elements written in each other's place would show in the exact
    // texts below.
    tally.replies = 3;
    tally.records = 4;
    tally.junk = 5;
    tally.refused = 6;
    tally.displaced = 7;
    tally.overAdapters = 8;
    report.passEnded(target, tally);
    report.unaskedDatagrams(9);
    const std::vector<std::string> texts = report.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "<KIND>search</KIND><RESULT>0</RESULT><TIMEOUT>2000</TIMEOUT><PASSES>1</PASSES><UNOPENED>0</UNOPENED>"
              "<QUERIES>2</QUERIES><FAILEDSENDS>1</FAILEDSENDS><SENDERRORS>10065:1;</SENDERRORS><REPLIES>3</REPLIES>"
              "<RECORDS>4</RECORDS><JUNK>5</JUNK><OVERSHARE>6</OVERSHARE><DISPLACED>7</DISPLACED>"
              "<OVERADAPTERS>8</OVERADAPTERS><UNASKED>9</UNASKED><ENTRIES>1</ENTRIES>");
    EXPECT_EQ(texts[1],
              "<KIND>subnet</KIND><TARGET>10.1.2.255</TARGET><NETMASK>255.255.255.0</NETMASK><PASSES>1</PASSES>"
              "<UNOPENED>0</UNOPENED><QUERIES>2</QUERIES><FAILEDSENDS>1</FAILEDSENDS>"
              "<SENDERRORS>10065:1;</SENDERRORS><REPLIES>3</REPLIES><RECORDS>4</RECORDS><JUNK>5</JUNK>"
              "<OVERSHARE>6</OVERSHARE><DISPLACED>7</DISPLACED><OVERADAPTERS>8</OVERADAPTERS>");
}

TEST(SearchReport, NamesEachKindOfPass) {
    struct KindCase {
        const char* why;
        SearchTarget target;
        Elements elements;
    };
    const KindCase cases[] = {
        {"a subnet's broadcast address", tableTarget(address(10, 1, 2, 255), prefix(24)),
         {{"KIND", "subnet"}, {"TARGET", "10.1.2.255"}, {"NETMASK", "255.255.255.0"}}},
        {"the limited broadcast", tableTarget(0xFFFFFFFFu, 0), {{"KIND", "subnet"}, {"TARGET", "255.255.255.255"}}},
        {"a unicast target of a /24", tableTarget(address(10, 1, 2, 7), prefix(24)),
         {{"KIND", "host"}, {"TARGET", "10.1.2.7"}, {"NETMASK", "255.255.255.0"}}},
        {"a single host", tableTarget(address(10, 1, 2, 255), prefix(32)), {{"KIND", "host"}}},
        {"a /31 has no broadcast address", tableTarget(address(10, 1, 2, 1), prefix(31)), {{"KIND", "host"}}},
        {"a host of a range", rangeHost(address(10, 9, 0, 5), prefix(16), 3),
         {{"KIND", "range"}, {"RANGE", "3"}, {"FIRST", "10.9.0.5"}, {"LAST", "10.9.0.5"}, {"NETMASK", "255.255.0.0"}}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.why);
        SearchReport report;
        report.start(500);
        report.querySent(c.target, 0);
        report.passEnded(c.target, PassTally());
        const std::vector<std::string> texts = report.texts();
        ASSERT_EQ(texts.size(), 2u);
        expectElements(texts[1], c.elements);
        // SENDERRORS is written even when no send failed, with an empty value; leaving it out
        // would fail the lookup.
        expectElements(texts[1], {{"PASSES", "1"}, {"QUERIES", "1"}, {"FAILEDSENDS", "0"}, {"SENDERRORS", ""}});
    }
}

TEST(SearchReport, CountsFailedSendsByCode) {
    struct CodeCase {
        const char* why;
        std::vector<std::uint32_t> codes;  // of the queries, in the order sent; 0 for one that left
        const char* failed;
        const char* byCode;
    };
    // In the last row the codes 10 down to 3 take the eight places. The codes 2 and 1 add to
    // FAILEDSENDS alone, while the second 10 still adds to its named code, so the named counts sum
    // to 9 of the 11 failures.
    const CodeCase cases[] = {
        {"every query left", {0, 0}, "0", ""},
        {"in ascending order of the code", {0, 10051, 10051, 10065, 0, 5, 10051}, "5", "5:1;10051:3;10065:1;"},
        {"the first eight codes met are named, the rest only counted", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 10}, "11",
         "3:1;4:1;5:1;6:1;7:1;8:1;9:1;10:2;"},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.why);
        SearchReport report;
        report.start(500);
        const SearchTarget target = tableTarget(address(10, 1, 2, 255), prefix(24));
        for (const std::uint32_t code : c.codes) report.querySent(target, code);
        report.passEnded(target, PassTally());
        const std::vector<std::string> texts = report.texts();
        ASSERT_EQ(texts.size(), 2u);
        const std::string queries = std::to_string(c.codes.size());
        // With a single pass the search's sums and its entry's are equal, so both texts are held
        // to the same values.
        for (const std::string& text : texts) {
            expectElements(text, {{"QUERIES", queries.c_str()}, {"FAILEDSENDS", c.failed}, {"SENDERRORS", c.byCode}});
        }
    }
}

TEST(SearchReport, SumsTheHostsOfARangeIntoOneEntry) {
    SearchReport report;
    report.start(1000);
    // Hosts of ranges 1 and 2 in ascending order, with a table target between them.
    PassTally answered;
    answered.replies = 1;
    answered.records = 2;
    for (std::uint32_t d = 1; d <= 100; ++d) {
        // Range 1 gets the hosts 1 to 79 without 50, which makes 78 passes and 156 queries; the
        // host between them does not split its entry. Its first query fails at 10, 20, 30, 40, 60
        // and 70, and 20, 40 and 60 are answered. Range 2 gets 80 to 100, with 3 failures and 2
        // answers.
        const SearchTarget host = d == 50 ? tableTarget(address(10, 1, 0, 50), prefix(32))
                                          : rangeHost(address(10, 1, 0, d), prefix(24), d < 80 ? 1 : 2);
        report.querySent(host, d % 10 == 0 ? 10065 : 0);
        report.querySent(host, 0);
        report.passEnded(host, d % 20 == 0 ? answered : PassTally());
    }
    // A pass that could not open counts in PASSES as well as UNOPENED and moves LAST on to its
    // address, but adds no query: range 2 ends with 22 passes and still 42 queries.
    report.passNotOpened(rangeHost(address(10, 1, 1, 1), prefix(24), 2));
    const std::vector<std::string> texts = report.texts();
    ASSERT_EQ(texts.size(), 4u);
    expectElements(texts[0], {{"PASSES", "101"}, {"UNOPENED", "1"}, {"QUERIES", "200"}, {"FAILEDSENDS", "10"},
                              {"REPLIES", "5"}, {"RECORDS", "10"}, {"ENTRIES", "3"}});
    expectElements(texts[1], {{"KIND", "range"}, {"RANGE", "1"}, {"FIRST", "10.1.0.1"}, {"LAST", "10.1.0.79"},
                              {"PASSES", "78"}, {"QUERIES", "156"}, {"FAILEDSENDS", "6"},
                              {"SENDERRORS", "10065:6;"}, {"REPLIES", "3"}, {"RECORDS", "6"}});
    expectElements(texts[2], {{"KIND", "host"}, {"TARGET", "10.1.0.50"}, {"PASSES", "1"}, {"QUERIES", "2"},
                              {"FAILEDSENDS", "1"}, {"REPLIES", "0"}});
    expectElements(texts[3], {{"KIND", "range"}, {"RANGE", "2"}, {"FIRST", "10.1.0.80"}, {"LAST", "10.1.1.1"},
                              {"PASSES", "22"}, {"UNOPENED", "1"}, {"QUERIES", "42"}, {"FAILEDSENDS", "3"},
                              {"REPLIES", "2"}, {"RECORDS", "4"}});
}

TEST(SearchReport, ListsTheEntriesInAscendingOrderOfTheirFirstAddress) {
    // As a group goes: its chains are built in target order, and one that cannot open is told
    // before the queries of the others are sent.
    SearchReport report;
    report.start(1000);
    const SearchTarget first = tableTarget(address(10, 1, 0, 9), prefix(32));
    const SearchTarget range = rangeHost(address(10, 1, 0, 20), prefix(24), 1);
    const SearchTarget last = tableTarget(address(10, 1, 0, 30), prefix(32));
    // An unopened pass makes an entry by itself, without a query. The events name .30, .20 and .9
    // in that order, so entries listed as they were met would come out reversed.
    report.passNotOpened(last);
    report.querySent(range, 0);
    report.querySent(first, 0);
    report.passEnded(range, PassTally());
    report.passEnded(first, PassTally());
    const std::vector<std::string> texts = report.texts();
    ASSERT_EQ(texts.size(), 4u);
    expectElements(texts[1], {{"TARGET", "10.1.0.9"}});
    expectElements(texts[2], {{"FIRST", "10.1.0.20"}});
    expectElements(texts[3], {{"TARGET", "10.1.0.30"}, {"UNOPENED", "1"}});
}

TEST(SearchReport, SumsThePassesBeyondItsEntriesIntoALastOne) {
    SearchReport report;
    report.start(1000);
    // The literal counts below rest on a bound of 256: 300 passes are 256 entries of their own and
    // 44 in the last one, which ENTRIES counts too, giving 257. A change of the bound needs new
    // literals.
    const std::uint32_t passes = SearchReport::kMostEntries + 44;
    for (std::uint32_t n = 0; n < passes; ++n) {
        // From n = 256 on, the third part spills into the second: 2 << 16 | 256 << 8 is 10.3.0.0.
        // That works because the lowest bit of the 2 is clear, and it keeps the targets distinct
        // and ascending up to 10.3.43.255.
        const SearchTarget target = tableTarget(address(10, 2, n, 255), prefix(24));
        // Failures are kept to the passes beyond the bound, so the search's 44 failed sends must
        // all turn up in the last entry.
        report.querySent(target, n >= SearchReport::kMostEntries ? 10051 : 0);
        report.passEnded(target, PassTally());
    }
    const std::vector<std::string> texts = report.texts();
    ASSERT_EQ(texts.size(), SearchReport::kMostEntries + 2);
    expectElements(texts[0], {{"PASSES", "300"}, {"FAILEDSENDS", "44"}, {"ENTRIES", "257"}});
    // Index 0 is the search, so this index is the last target with an entry of its own, n = 255.
    expectElements(texts[SearchReport::kMostEntries], {{"KIND", "subnet"}, {"TARGET", "10.2.255.255"}});
    expectElements(texts.back(), {{"KIND", "rest"}, {"FIRST", "10.3.0.255"}, {"LAST", "10.3.43.255"},
                                  {"PASSES", "44"}, {"QUERIES", "44"}, {"SENDERRORS", "10051:44;"}});
}

TEST(SearchReport, StaysTheSameSizeWhateverTheHostsOfASweep) {
    // One range of 200,000 hosts, two queries each, some of them failing with several codes:
    // the report of the last host is that of the first thousand, but for wider numbers.
    SearchReport report;
    report.start(1000);
    std::size_t afterThousand = 0;
    for (std::uint32_t n = 0; n < 200000; ++n) {
        const SearchTarget host = rangeHost(address(11, 0, 0, 1) + n, prefix(8), 1);
        // The codes run from 10065 to 10077. As 7 and 13 share no factor, all thirteen are met
        // within the first 91 hosts, so the set of named codes is settled before the size is
        // measured at n = 999.
        report.querySent(host, n % 7 == 0 ? 10065 + n % 13 : 0);
        report.querySent(host, 0);
        report.passEnded(host, PassTally());
        if (n == 999) afterThousand = bytesOf(report.texts());
    }
    const std::vector<std::string> texts = report.texts();
    ASSERT_EQ(texts.size(), 2u);
    // The counts that grew (passes, queries, failed sends and those of each code named) gained
    // at most three digits each.
    EXPECT_LE(bytesOf(texts), afterThousand + 2 * (3 + SearchReport::kMostCodes) * 3);
    for (const std::string& text : texts) EXPECT_LE(text.size(), SearchReport::kMostTextBytes);
}

TEST(SearchReport, EveryTextOfAFullReportStaysWithinItsBound) {
    SearchReport report;
    report.start(4294967295u);
    for (std::uint32_t n = 0; n < SearchReport::kMostEntries + 10; ++n) {
        // A range number of its own keeps each target from being summed with the one before, so
        // the entries fill up and the last ten passes share the final one.
        const SearchTarget target = rangeHost(address(255, 255, 255, 255) - n, prefix(1), 4294967295u - n);
        // Twelve codes are more than an entry names, and each has ten digits, so SENDERRORS
        // reaches its full length.
        for (std::uint32_t code = 0; code < 12; ++code) report.querySent(target, 4294967295u - code);
        PassTally tally;
        // Dividing by 1024 leaves room for the sums over all passes, fewer than 1024 of them: the
        // totals grow long without wrapping round to a short number.
        tally.replies = tally.records = tally.junk = tally.refused = tally.displaced = tally.overAdapters =
            18446744073709551615u / 1024;
        report.passEnded(target, tally);
    }
    report.unaskedDatagrams(18446744073709551615u);
    const std::vector<std::string> texts = report.texts();
    ASSERT_EQ(texts.size(), SearchReport::kMostEntries + 2);
    for (const std::string& text : texts) EXPECT_LE(text.size(), SearchReport::kMostTextBytes);
}

TEST(SearchReport, TheSharedSocketsJunkIsTheSearchsAlone) {
    const struct {
        const char* why;
        std::uint64_t passJunk;
        std::uint64_t sharedJunk;
        const char* searchJunk;
        const char* entryJunk;
    } cases[] = {
        {"none", 0, 0, "0", "0"},
        {"a pass's own", 3, 0, "3", "3"},
        {"the shared sockets'", 0, 5, "5", "0"},
        {"both", 3, 5, "8", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SearchReport report;
        report.start(1000);
        const SearchTarget host = rangeHost(address(10, 1, 2, 7), prefix(29), 1);
        PassTally tally;
        tally.junk = c.passJunk;
        report.passEnded(host, tally);
        // Junk from the shared sockets belongs to no single pass, so it is added to the search
        // alone: 3 from the pass and 5 shared give 8 for the search and 3 for the entry.
        report.sharedJunk(c.sharedJunk);
        const std::vector<std::string> texts = report.texts();
        ASSERT_EQ(texts.size(), 2u);
        expectElements(texts[0], {{"JUNK", c.searchJunk}});
        expectElements(texts[1], {{"JUNK", c.entryJunk}});
    }
}

TEST(SearchReport, ANewSearchForgetsTheLastAndARefusedOneRunsNoPass) {
    SearchReport report;
    report.start(1000);
    const SearchTarget target = tableTarget(address(10, 1, 2, 255), prefix(24));
    report.querySent(target, 10051);
    report.passEnded(target, PassTally());
    report.unaskedDatagrams(3);
    // The second start has to clear the sums, the entry and the unasked count of the first search;
    // TIMEOUT then shows 700, and the refusal puts its code in RESULT without adding a pass.
    report.start(700);
    report.refuse(87);
    const std::vector<std::string> texts = report.texts();
    ASSERT_EQ(texts.size(), 1u);
    expectElements(texts[0], {{"KIND", "search"}, {"RESULT", "87"}, {"TIMEOUT", "700"}, {"PASSES", "0"},
                              {"QUERIES", "0"}, {"FAILEDSENDS", "0"}, {"SENDERRORS", ""}, {"UNASKED", "0"},
                              {"ENTRIES", "0"}});
}

}  // namespace
