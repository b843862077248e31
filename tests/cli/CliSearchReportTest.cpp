/*
 * Checks how the text entries of a plug-in's search report become the lines a user reads, and how
 * a filter tag that no record carries is answered with the nearest one. Small builders write
 * report entries as tagged text, so a case names just the counts it cares about. The first tests
 * call the formatting functions directly with tables of input and expected text. The later ones
 * run the whole program against a scripted platform and compare exit status, standard output,
 * standard error and the log of plug-in calls, sharing one report and its two expected renderings.
 * A last test covers which subcommands accept the verbose flag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLineCases.h"
#include "FilterTags.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "SearchReportText.h"

namespace {

using Texts = std::vector<std::string>;

// The system's texts of the codes these tests name.
std::string systemTextOf(std::uint32_t code) {
    // 10051 and 10065 are the Winsock codes for an unreachable network and an unreachable host.
    // The texts are fixed here, so the expected lines do not depend on the language or version of
    // the system the tests run on.
    if (code == 10051) return "A socket operation was attempted to an unreachable network.";
    if (code == 10065) return "A socket operation was attempted to an unreachable host.";
    // An empty text stands for a code the system cannot name. The case with code 9999 relies on
    // it: its line ends after the number, with no colon and no text.
    return std::string();
}

// A report text of the plug-in's form: KIND, the elements of `head`, then every count (0 unless
// `counts` gives it).
std::string reportText(const char* kind, const std::vector<std::pair<const char*, const char*>>& head,
                       const std::vector<std::pair<const char*, const char*>>& counts) {
    // KIND comes first, then the head elements in the order given, then the counts in the fixed
    // order of the list below. Values are inserted as they are, without escaping.
    std::string text = std::string("<KIND>") + kind + "</KIND>";
    for (const auto& element : head) text += std::string("<") + element.first + ">" + element.second + "</" + element.first + ">";
    // Only names in this list are written. A count given under another name, a misspelt one for
    // instance, is dropped without an error and the real element keeps its default, so a new count
    // must be added here as well.
    for (const char* name : {"PASSES", "UNOPENED", "QUERIES", "FAILEDSENDS", "SENDERRORS", "REPLIES", "RECORDS", "JUNK",
                             "OVERSHARE", "DISPLACED", "OVERADAPTERS", "UNASKED"}) {
        // Names are compared as std::string because both sides are C strings, where == would
        // compare pointers. If a name is given twice, the first value is used.
        const auto given = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return std::string(c.first) == name; });
        // SENDERRORS is a list of code:count; items rather than a number, so its default is the
        // empty list where the others get 0.
        const std::string value = given != counts.end() ? given->second : std::string(name) == "SENDERRORS" ? "" : "0";
        text += std::string("<") + name + ">" + value + "</" + name + ">";
    }
    return text;
}

// The entry for the search as a whole. TIMEOUT is fixed at 2000, which is why the expected lines
// read "of 2000 ms"; a result other than 0, such as 87, is expected as "refused with error 87".
std::string searchText(const std::vector<std::pair<const char*, const char*>>& counts, const char* result = "0") {
    return reportText("search", {{"RESULT", result}, {"TIMEOUT", "2000"}}, counts);
}

TEST(CliSearchReport, EachEntryIsOneReadableLine) {
    struct LineCase {
        const char* why;
        Texts texts;
        std::string lines;
    };
    // Zero counts are mostly left out of a line, but queries are shown even at 0, and "no reply"
    // stands in for a reply count of 0. Nouns follow their number, so the cases hold both 1 and
    // larger counts.
    const LineCase cases[] = {
        {"no report", {}, ""},
        {"a text of another kind", {"<KIND>other</KIND>"}, ""},
        {"a search of no pass", {searchText({})}, "search: 0 passes of 2000 ms, 0 queries, no reply\n"},
        {"a refused search", {searchText({}, "87")},
         "search: refused with error 87, 0 passes of 2000 ms, 0 queries, no reply\n"},
        {"a subnet that answered",
         {searchText({{"PASSES", "1"}, {"QUERIES", "2"}, {"REPLIES", "3"}, {"RECORDS", "4"}}),
          reportText("subnet", {{"TARGET", "10.1.2.255"}, {"NETMASK", "255.255.255.0"}},
                     {{"PASSES", "1"}, {"QUERIES", "2"}, {"REPLIES", "3"}, {"RECORDS", "4"}})},
         "search: 1 pass of 2000 ms, 2 queries, 3 replies kept, 4 adapter ports\n"
         "  subnet 10.1.2.0/24 (to 10.1.2.255): 2 queries, 3 replies kept, 4 adapter ports\n"},
        {"a subnet without a route",
         {searchText({{"PASSES", "1"}, {"QUERIES", "2"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10051:2;"}}),
          reportText("subnet", {{"TARGET", "10.99.0.255"}, {"NETMASK", "255.255.255.0"}},
                     {{"PASSES", "1"}, {"QUERIES", "2"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10051:2;"}})},
         "search: 1 pass of 2000 ms, 2 queries, 2 failed with error 10051 (A socket operation was attempted to an "
         "unreachable network.), no reply\n"
         "  subnet 10.99.0.0/24 (to 10.99.0.255): 2 queries, 2 failed with error 10051 (A socket operation was "
         "attempted to an unreachable network.), no reply\n"},
        {"failures of several codes, some of them not named",
         {searchText({{"QUERIES", "9"}, {"FAILEDSENDS", "6"}, {"SENDERRORS", "10051:2;10065:3;"}})},
         "search: 0 passes of 2000 ms, 9 queries, 6 failed: 2 with error 10051 (A socket operation was attempted to "
         "an unreachable network.), 3 with error 10065 (A socket operation was attempted to an unreachable host.), "
         "1 with other codes, no reply\n"},
        {"a host, one that could not open, what was left out and datagrams nobody asked for",
         {searchText({{"PASSES", "2"}, {"UNOPENED", "1"}, {"QUERIES", "1"}, {"REPLIES", "1"}, {"RECORDS", "1"},
                      {"UNASKED", "3"}}),
          reportText("host", {{"TARGET", "172.31.228.11"}, {"NETMASK", "255.255.252.0"}},
                     {{"PASSES", "1"}, {"QUERIES", "1"}, {"REPLIES", "1"}, {"RECORDS", "1"}, {"JUNK", "2"},
                      {"OVERSHARE", "1"}, {"DISPLACED", "5"}, {"OVERADAPTERS", "7"}}),
          reportText("host", {{"TARGET", "10.1.2.7"}, {"NETMASK", "255.255.255.255"}},
                     {{"PASSES", "1"}, {"UNOPENED", "1"}})},
         "search: 2 passes of 2000 ms, 1 query, 1 pass could not open (no socket or thread left), 1 reply kept, "
         "1 adapter port\n"
         "  host 172.31.228.11 (/22): 1 query, 1 reply kept, 1 adapter port; left out: 2 datagrams with no answer "
         "for either service, 1 datagram over its sender's share, 5 datagrams given up for a sender that held less, 7 adapter "
         "ports over the adapters of one sending address\n"
         "  host 10.1.2.7: 0 queries, 1 pass could not open (no socket or thread left), no reply\n"
         "  3 datagrams from addresses that no pass asked\n"},
        {"a sweep range and the passes after the last entry",
         {searchText({{"PASSES", "1066"}, {"QUERIES", "2088"}}),
          reportText("range", {{"RANGE", "2"}, {"FIRST", "10.1.4.1"}, {"LAST", "10.1.7.254"}, {"NETMASK", "255.255.252.0"}},
                     {{"PASSES", "1022"}, {"QUERIES", "2044"}, {"REPLIES", "40"}, {"RECORDS", "40"}}),
          reportText("rest", {{"FIRST", "10.3.0.255"}, {"LAST", "10.3.43.255"}}, {{"PASSES", "44"}, {"QUERIES", "44"}})},
         "search: 1066 passes of 2000 ms, 2088 queries, no reply\n"
         "  sweep entry 2, 10.1.4.1 to 10.1.7.254 (/22): 1022 hosts, 2044 queries, 40 replies kept, 40 adapter "
         "ports\n"
         "  44 more passes, 10.3.0.255 to 10.3.43.255, together: 44 queries, no reply\n"},
        {"a mask that is not contiguous is shown as it is",
         {searchText({}), reportText("host", {{"TARGET", "10.1.2.7"}, {"NETMASK", "255.0.255.0"}}, {})},
         "search: 0 passes of 2000 ms, 0 queries, no reply\n  host 10.1.2.7 (255.0.255.0): 0 queries, no reply\n"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The system's text lookup is passed in as a function, which lets the formatter be tested
        // without a platform object.
        EXPECT_EQ(searchReport::lines(c.texts, &systemTextOf), c.lines);
    }
}

// The line is empty when no send failed. Otherwise it names the code with the highest count, not
// the first listed: of 10051:1;10065:3; it takes 10065, and 5 failures less those 3 give "2 with
// other codes". The bracket appears only when that code does not account for every failure.
TEST(CliSearchReport, FailedSendsAreOneLineWithTheCommonestCodesText) {
    const struct {
        const char* why;
        std::vector<std::pair<const char*, const char*>> counts;
        std::string line;
    } cases[] = {
        {"every query left", {{"QUERIES", "4"}}, ""},
        {"no route", {{"QUERIES", "2"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10051:2;"}},
         "cvnt: 2 of 2 queries could not be sent: error 10051: A socket operation was attempted to an unreachable "
         "network.\n"},
        {"one of one", {{"QUERIES", "1"}, {"FAILEDSENDS", "1"}, {"SENDERRORS", "10065:1;"}},
         "cvnt: 1 of 1 query could not be sent: error 10065: A socket operation was attempted to an unreachable "
         "host.\n"},
        {"the commonest of several codes", {{"QUERIES", "8"}, {"FAILEDSENDS", "5"}, {"SENDERRORS", "10051:1;10065:3;"}},
         "cvnt: 5 of 8 queries could not be sent: error 10065: A socket operation was attempted to an unreachable "
         "host. (3 of them; 2 with other codes)\n"},
        {"a code without a text", {{"QUERIES", "2"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "9999:2;"}},
         "cvnt: 2 of 2 queries could not be sent: error 9999\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The search entry alone is enough for this line; no subnet or host entry is needed beside
        // it.
        const searchReport::Totals totals = searchReport::totalsOf({searchText(c.counts)});
        EXPECT_EQ(searchReport::failedSendsLine(totals, &systemTextOf), c.line);
    }
}

// The distance counts single-character insertions, deletions and replacements. Two swapped
// neighbours cost 2, as in MACAUA against MACUAA. MODEL to NAME is 4: three replacements before
// the shared E, then the L removed. Case folding stops at ASCII, so the UTF-8 forms of an accented
// small and capital letter differ by their one unequal byte.
TEST(CliFilterTags, DistanceIgnoresAsciiCase) {
    const struct {
        const char* a;
        const char* b;
        std::size_t distance;
    } cases[] = {
        {"macuaa", "MACUAA", 0}, {"MACUA", "MACUAA", 1}, {"MACAUA", "MACUAA", 2}, {"", "MODEL", 5},
        {"MODEL", "NAME", 4},    {"IPADRESS", "IPADDRESS", 1}, {"\xc3\xa9", "\xc3\x89", 1},  // not ASCII: bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(filterTags::distance(c.a, c.b), c.distance);
        // The arguments are swapped as well, since the distance must not depend on which name is
        // the filter's and which the record's.
        EXPECT_EQ(filterTags::distance(c.b, c.a), c.distance);
    }
}

// A tag counts as carried as soon as one record has it, and carrying is case-sensitive while
// nearness is not: Model is not carried, yet it is at distance 0 from MODEL. PORT is 4 edits from
// MODEL, 6 from MACUAA and 7 from ADAPTERPORT, so MODEL is named although ADAPTERPORT contains it.
// The long names bracket the length limit: MACUAA with 29 more characters is still suggested for
// MAC, with 33 more it is not.
TEST(CliFilterTags, NamesTheNearestCarriedTagOfATagNoRecordCarries) {
    const Texts records = {
        "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><MODEL>NA-3</MODEL>",
        "<MACUAA>000400a112c4</MACUAA><ADAPTERPORT>1</ADAPTERPORT><IPADDRESS>10.1.2.3</IPADDRESS>",
    };
    // Each case has its own records, which hides the shared list inside the struct, so that cases
    // with no answer or with unusual tags fit the same table.
    const struct {
        const char* filter;
        Texts records;
        std::string lines;
    } cases[] = {
        {"<macuaa>000400a112c3</macuaa>", records,
         "cvnt: no adapter port carries the tag macuaa; the nearest tag they carry is MACUAA\n"},
        {"<IPADRESS>10.1.2.3</IPADRESS>", records,
         "cvnt: no adapter port carries the tag IPADRESS; the nearest tag they carry is IPADDRESS\n"},
        {"<MODEL>X</MODEL>", records, ""},               // carried: a value that no record has
        {"<IPADDRESS>X</IPADDRESS>", records, ""},       // carried by one record
        {"<PORTNAME></PORTNAME>", records, ""},          // an empty value matches records without the tag
        {"<Model>X</Model><PORT>1</PORT>", records,      // one line a tag; equally near: the first carried
         "cvnt: no adapter port carries the tag Model; the nearest tag they carry is MODEL\n"
         "cvnt: no adapter port carries the tag PORT; the nearest tag they carry is MODEL\n"},
        {"<macuaa>000400a112c3</macuaa>", {}, ""},       // nothing answered: nothing to name
        {"<NAME>x</NAME>", {"<N\x1b[2J>1</N\x1b[2J>"},   // a tag from the network is shown escaped
         "cvnt: no adapter port carries the tag NAME; the nearest tag they carry is N\\x1b[2J\n"},
        // A name far longer than the tag is no misspelling of it: only a shorter one is named.
        {"<MAC>1</MAC>", {"<MACUAA" + std::string(33, 'X') + ">1</MACUAA" + std::string(33, 'X') + ">"},
         "cvnt: no adapter port carries the tag MAC\n"},
        {"<MAC>1</MAC>", {"<MACUAA" + std::string(33, 'X') + ">1</MACUAA" + std::string(33, 'X') + "><IP>2</IP>"},
         "cvnt: no adapter port carries the tag MAC; the nearest tag they carry is IP\n"},
        {"<MAC>1</MAC>", {"<MACUAA" + std::string(29, 'X') + ">1</MACUAA" + std::string(29, 'X') + ">"},
         "cvnt: no adapter port carries the tag MAC; the nearest tag they carry is MACUAA" + std::string(29, 'X') +
             "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(filterTags::unknownTagLines(c.filter, c.records), c.lines);
    }
}

// --- the program ---

const std::string kRecord = "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><IPADDRESS>10.1.2.3</IPADDRESS>"
                            "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";

// One subnet whose two queries both failed for want of a route. The search entry and the subnet
// entry carry the same counts, as the subnet was the only pass; change them together, and with
// them the two expected texts below.
const Texts kNoRouteReport = {
    searchText({{"PASSES", "1"}, {"QUERIES", "2"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10051:2;"}}),
    reportText("subnet", {{"TARGET", "10.99.0.255"}, {"NETMASK", "255.255.255.0"}},
               {{"PASSES", "1"}, {"QUERIES", "2"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10051:2;"}})};

// What --verbose prints for the report above: the search line, then the subnet's.
const std::string kNoRouteVerbose =
    "search: 1 pass of 2000 ms, 2 queries, 2 failed with error 10051 (A socket operation was attempted to an "
    "unreachable network.), no reply\n"
    "  subnet 10.99.0.0/24 (to 10.99.0.255): 2 queries, 2 failed with error 10051 (A socket operation was "
    "attempted to an unreachable network.), no reply\n";

// What a run without --verbose prints for the same report when it found nothing.
const std::string kNoRouteLine =
    "cvnt: 2 of 2 queries could not be sent: error 10051: A socket operation was attempted to an unreachable "
    "network.\n";

// The report is asked for when the result is empty or --verbose is given. It goes to standard
// error in each format, so that standard output holds the records or the empty JSON list and stays
// fit for other programs to read.
TEST(CliSearchReport, DiscoverTellsWhatTheReportSaysOnStandardErrorOnly) {
    struct RunCase {
        const char* why;
        Args args;
        Texts records;
        // The code the scripted plug-in returns for the report call: 0 for success, or 127, the
        // Windows code for a procedure that was not found, for a plug-in that lacks the call.
        std::uint32_t reportCode;
        std::string out;
        std::string err;
        bool asksReport;
    };
    const Args search = {"--local", "off", "--remote", "10.99.0.0/24"};
    // Builds command, then the common search options, then the case's own arguments, so that a
    // filter such as MACUAA=000400a112c3 comes last.
    auto with = [&](const char* command, Args more) {
        Args args = {command};
        args.insert(args.end(), search.begin(), search.end());
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const RunCase cases[] = {
        {"an empty result whose sends failed says so in one line", with("discover", {}), {}, 0, "",
         "No adapter found.\n" + kNoRouteLine, true},
        {"in every format", with("discover", {"--json"}), {}, 0, "[]\n", kNoRouteLine, true},
        {"--verbose prints the report instead", with("discover", {"--verbose"}), {}, 0, "",
         "No adapter found.\n" + kNoRouteVerbose, true},
        {"-v is --verbose, for list too", with("list", {"-v", "--json", "MACUAA=000400a112c3"}), {}, 0, "[]\n",
         kNoRouteVerbose, true},
        {"--verbose beside records keeps standard output the records'", with("discover", {"--raw", "--verbose"}),
         {kRecord}, 0, kRecord + "\n", kNoRouteVerbose, true},
        {"records and no --verbose: the report is not asked for", with("discover", {"--raw"}), {kRecord}, 0,
         kRecord + "\n", "", false},
        {"a plug-in without the report: the empty result as before", with("discover", {}), {}, 127, "",
         "No adapter found.\n", true},
        {"and --verbose says it has none", with("discover", {"--json", "-v"}), {}, 127, "[]\n",
         "cvnt: ReportLastSearch failed with error 127: The specified procedure could not be found.\n"
         "cvnt: the plug-in gives no report of its search\n",
         true},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A new platform for each case keeps the call log to that one run; a log carried over
        // would upset the checks on it below.
        ScriptedPlatform platform;
        platform.systemTexts = {{10051, systemTextOf(10051)}, {127, "The specified procedure could not be found."}};
        platform.script.records = c.records;
        // The report is set even where the return code is 127. Those cases thereby also show that
        // its texts are not printed when the call fails.
        platform.script.report = kNoRouteReport;
        platform.script.reportCode = c.reportCode;
        const ProgramRun result = runProgram(platform, c.args);
        // Finding no adapter, failed sends and a missing report all leave the exit status at 0.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        // Matches the start of a log entry, so an entry that has more text after the call's name
        // is found too.
        const bool asked = std::any_of(platform.script.log.begin(), platform.script.log.end(),
                                       [](const std::string& call) { return call.rfind("ReportLastSearch", 0) == 0; });
        EXPECT_EQ(asked, c.asksReport);
        // Within the session: nothing of the plug-in's is called after Uninitialize.
        const auto uninitialize = std::find(platform.script.log.begin(), platform.script.log.end(), "Uninitialize");
        // Has to stop the test here: with no Uninitialize in the log the range below would be
        // empty, and none_of would hold without checking anything.
        ASSERT_NE(uninitialize, platform.script.log.end());
        EXPECT_TRUE(std::none_of(uninitialize, platform.script.log.end(), [](const std::string& call) {
            return call.rfind("ReportLastSearch", 0) == 0 || call.rfind("Enumerate", 0) == 0;
        }));
    }
}

// The flag takes no value, so --verbose=1 is refused even for discover.
TEST(CliSearchReport, OnlyDiscoverAndListTakeVerbose) {
    const struct {
        Args args;
        bool accepted;
    } cases[] = {
        {{"discover", "--verbose"}, true},
        {{"list", "-v", "MODEL=X"}, true},
        {{"watch", "--verbose"}, false},
        {{"configure", "--mac", "000400a112c3", "--dhcp", "-v"}, false},
        {{"register", "--show", "--verbose"}, false},
        {{"discover", "--verbose=1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // When parsing throws, verbose keeps its initial false. Each accepted case asks for the
        // flag, so both variables can be compared with the same expected value.
        bool accepted = true;
        bool verbose = false;
        try {
            verbose = commandLine::parse(c.args).verbose;
        } catch (const UsageError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(verbose, c.accepted);
    }
    // Without the flag the option is off.
    EXPECT_FALSE(commandLine::parse({"discover"}).verbose);
    const std::string discoverHelp = subcommands::help(subcommands::find("discover"));
    // Pins the help line with its exact spacing, short form included; the help of watch, which
    // refuses the option, must not mention it.
    EXPECT_NE(discoverHelp.find("  --verbose, -v     print the plug-in's report of the search"), std::string::npos)
        << discoverHelp;
    EXPECT_EQ(subcommands::help(subcommands::find("watch")).find("--verbose"), std::string::npos);
}

}  // namespace
