// watch: its options, and the whole subcommand against the scripted plug-in: one session, the
// rounds, the stop request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Errors.h"
#include "JsonReader.h"
#include "Output.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "WatchRecords.h"

namespace {

using namespace watchRecords;
using Args = std::vector<std::string>;
using Log = std::vector<std::string>;

// Checks watch in two layers: first commandLine::parse alone, for the options it reads and the
// errors it gives, then whole runs through runProgram on a scripted platform. A run takes the
// records of its rounds and its stop request from the platform's fields; its status and output are
// then compared, and in the session tests the log of calls too. Those expected logs are built from
// shared pieces, so a changed order of calls within a round shows in several cases. The expected
// times are fixed and lie one second apart from round to round.
TEST(CliWatchLine, ReadsTheWatchOptions) {
    struct LineCase {
        Args args;
        unsigned goneAfter;
        std::uint32_t intervalMs;
        std::uint32_t rounds;
        OutputFormat format;
        const char* parameters;
        const char* filter;
    };
    const OutputFormat T = OutputFormat::Table;
    const LineCase cases[] = {
        {{"watch"}, 2, 0, 0, T, "<LocalSubnets>1</LocalSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>", ""},
        {{"watch", "--gone", "1", "--interval", "0"}, 1, 0, 0, T, "<LocalSubnets>1</LocalSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>",
         ""},
        {{"watch", "--gone=1000000", "--interval", "2147483647", "--rounds", "2147483647"}, 1000000, 2147483647u,
         2147483647u, T, "<LocalSubnets>1</LocalSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>", ""},
        {{"watch", "--json", "--rounds", "3", "--local", "off", "--remote", "10.1.2.0/24", "--parallel", "1",
          "MODEL=Net Adapter 3"},
         2, 0, 3, OutputFormat::Json,
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets><QUERIES>2</QUERIES>",
         "<MODEL>Net Adapter 3</MODEL>"},
        {{"watch", "--params", "<TIMEOUT>100</TIMEOUT><LocalSubnets>1</LocalSubnets>", "--interval", "1000"}, 2, 1000, 0,
         T, "<TIMEOUT>100</TIMEOUT><LocalSubnets>1</LocalSubnets>", ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.args.size());
        const Invocation invocation = commandLine::parse(c.args);
        // Ends the test on null, because the next line reads the name through this pointer.
        ASSERT_NE(invocation.command, nullptr);
        EXPECT_STREQ(invocation.command->name, "watch");
        EXPECT_EQ(invocation.goneAfter, c.goneAfter);
        EXPECT_EQ(invocation.intervalMs, c.intervalMs);
        EXPECT_EQ(invocation.rounds, c.rounds);
        EXPECT_EQ(invocation.format, c.format);
        EXPECT_EQ(invocation.parameters, c.parameters);
        EXPECT_EQ(invocation.filter, c.filter);
    }
}

TEST(CliWatchLine, RefusesBadWatchOptions) {
    struct ErrorCase {
        Args args;
        const char* message;
    };
    // Numbers are tried just outside their range, such as 0 and 1000001 for --gone. The last three
    // rows give an option of watch to another subcommand, which must refuse it under its own name.
    const ErrorCase cases[] = {
        {{"watch", "--gone", "0"}, "--gone takes a number of rounds from 1 to 1000000, not '0'"},
        {{"watch", "--gone", "1000001"}, "--gone takes"},
        {{"watch", "--gone", "2", "--gone", "3"}, "--gone is given twice"},
        {{"watch", "--interval", "-1"}, "--interval takes a number of milliseconds from 0 to 2147483647"},
        {{"watch", "--interval", "2147483648"}, "--interval takes"},
        {{"watch", "--interval", "1s"}, "--interval takes"},
        {{"watch", "--rounds", "0"}, "--rounds takes a number of rounds from 1 to 2147483647"},
        {{"watch", "--rounds"}, "--rounds needs a value"},
        {{"watch", "--csv"}, "watch does not take --csv"},
        {{"watch", "--raw"}, "watch does not take --raw"},
        {{"watch", "--mac", "0004001a2b3c"}, "watch does not take --mac"},
        {{"watch", "--parallel", "0"}, "--parallel takes"},
        {{"watch", "NAME"}, "a filter is TAG=VALUE"},
        {{"discover", "--gone", "2"}, "discover does not take --gone"},
        {{"list", "--interval", "10"}, "list does not take --interval"},
        {{"configure", "--rounds", "1", "--mac", "0004001a2b3c", "--dhcp"}, "configure does not take --rounds"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            commandLine::parse(c.args);
            // Reached when parse did not throw; the failure is recorded and the remaining cases
            // still run.
            ADD_FAILURE() << "parsed";
        } catch (const UsageError& error) {
            // A row may hold just part of the message, as "--gone takes" does, so this searches
            // instead of comparing.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            // The error carries the subcommand that was being read, even when the option belongs
            // to another: for discover --gone 2 it is discover.
            ASSERT_NE(error.command(), nullptr);
            EXPECT_STREQ(error.command()->name, c.args[0].c_str());
        }
    }
}

const char* const kLoad = "load C:\\cvnt\\cvntncf.dll";
const char* const kDiscover = "Discover <LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>";

// Logged when the notice is set for a search; before a pause it is taken back with "notice
// cleared".
const char* const kNotice = "notice cvnt: stopping after the running search; Ctrl-C again quits now";

// The calls of one round whose Enumerate finds `records`; `announced`: the round begins by
// setting the stop notice (the first round, and every round after a pause).
Log roundLog(unsigned round, std::size_t present, const Round& records, bool announced = false) {
    // The size that the second Enumerate call asks for: the length of each record and one more, so
    // records of 100 and 90 characters need 192.
    std::size_t needed = 0;
    for (const std::string& text : records) needed += text.size() + 1;
    // `present` counts the ports known before this round's search: the first round shows 0 and the
    // second 2, though both find two ports. Only 1 takes the singular.
    const std::string ports = std::to_string(present) + (present == 1 ? " adapter port" : " adapter ports");
    Log log;
    if (announced || round == 1) log.push_back(kNotice);
    // The status line is up while Discover runs and is cleared before the records are fetched, in
    // this order.
    for (const std::string& entry : {"line round " + std::to_string(round) + ", " + ports + " present: searching",
                                     std::string(kDiscover), std::string("line cleared"), std::string("Enumerate 0 ")}) {
        log.push_back(entry);
    }
    // Enumerate is called twice, with 0 to learn the size and then with that size. When no record
    // was found the first call is the last.
    if (needed != 0) log.push_back("Enumerate " + std::to_string(needed) + " ");
    return log;
}

// Flattens the pieces, since the platform keeps one flat log for the whole run.
Log joinedLogs(std::vector<Log> parts) {
    Log all;
    for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(CliWatch, RunsTheRoundsInOneSessionAndStopsCleanly) {
    struct WatchCase {
        const char* name;
        Args options;  // after watch --local off
        // The stop request comes during the search with this number; 0 means that none comes.
        unsigned stopAfterDiscovers;
        // The same for the pause that follows the search with this number.
        unsigned stopDuringWaitAfterDiscovers;
        Log log;
        const char* out;
        const char* err;
    };
    const Round first = {kA1, kB1};
    // The same adapter port as in the first round with another address, so the second round
    // reports a change and neither a new port nor a lost one.
    const Round second = {kA1, kB1Moved};
    const Log start = {kLoad, "Initialize", "stop watched"};
    // A clean end uninitializes the plug-in before it stops watching for the stop request, so
    // Ctrl-C is still handled during Uninitialize.
    const Log end = {"Uninitialize", "stop unwatched"};
    const WatchCase cases[] = {
        {"three rounds", {"--rounds", "3"}, 0, 0,
         joinedLogs({start, roundLog(1, 0, first), roundLog(2, 2, second), roundLog(3, 2, second), end}),
         "08:12:04.120 + 000400a112c3 port 1 at 10.1.2.11, model Net Adapter 3\n"
         "08:12:04.120 + 0004001a2b3c port 1 at 10.1.2.12\n"
         "08:12:05.120 ~ 0004001a2b3c port 1: IPADDRESS 10.1.2.12 -> 10.1.2.61\n", ""},
        // Ctrl-C during the second search: that round is still reported, then the session ends.
        // Without a pause the stop notice, set once, holds for every search.
        {"stop during a search", {}, 2, 0,
         joinedLogs({start, roundLog(1, 0, first), roundLog(2, 2, second), end}),
         "08:12:04.120 + 000400a112c3 port 1 at 10.1.2.11, model Net Adapter 3\n"
         "08:12:04.120 + 0004001a2b3c port 1 at 10.1.2.12\n"
         "08:12:05.120 ~ 0004001a2b3c port 1: IPADDRESS 10.1.2.12 -> 10.1.2.61\n", "cvnt: stopped after 2 rounds\n"},
        // Between rounds the pause is waited for under its own status line, and a stop ends it.
        {"stop during the pause", {"--interval", "500"}, 0, 2,
         joinedLogs({start, roundLog(1, 0, first),
                     {"notice cleared", "line round 1, 2 adapter ports present: waiting", "wait 500", "line cleared"},
                     roundLog(2, 2, second, true),
                     {"notice cleared", "line round 2, 2 adapter ports present: waiting", "wait 500", "line cleared"},
                     end}),
         "08:12:04.120 + 000400a112c3 port 1 at 10.1.2.11, model Net Adapter 3\n"
         "08:12:04.120 + 0004001a2b3c port 1 at 10.1.2.12\n"
         "08:12:05.120 ~ 0004001a2b3c port 1: IPADDRESS 10.1.2.12 -> 10.1.2.61\n", "cvnt: stopped after 2 rounds\n"},
        // A stop during the search is not followed by a pause.
        {"no pause after a stop", {"--interval", "500"}, 1, 0, joinedLogs({start, roundLog(1, 0, first), end}),
         "08:12:04.120 + 000400a112c3 port 1 at 10.1.2.11, model Net Adapter 3\n"
         "08:12:04.120 + 0004001a2b3c port 1 at 10.1.2.12\n",
         "cvnt: stopped after 1 round\n"},
        {"one round", {"--rounds", "1", "--interval", "500"}, 0, 0, joinedLogs({start, roundLog(1, 0, first), end}),
         "08:12:04.120 + 000400a112c3 port 1 at 10.1.2.11, model Net Adapter 3\n"
         "08:12:04.120 + 0004001a2b3c port 1 at 10.1.2.12\n", ""},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        // The third round finds what the second found, so the case with three rounds prints
        // nothing for it.
        platform.script.recordsOfRound = {first, second, second};
        platform.stopAfterDiscovers = c.stopAfterDiscovers;
        platform.stopDuringWaitAfterDiscovers = c.stopDuringWaitAfterDiscovers;
        Args args = {"watch", "--local", "off", "--remote", "10.1.2.0/24"};
        // The case's options follow the shared arguments, which give the parameters in kDiscover.
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        // A stop request is a normal end: it adds a line to the error stream but leaves the status
        // at 0.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(platform.script.log, c.log);
    }
}

// Error 87 from Discover ends the run in its first round. The message joins the call, the code and
// the system's text, whose trailing line break is not doubled. No Enumerate follows, yet the
// status line is cleared and the plug-in uninitialized.
TEST(CliWatch, AFailedSearchEndsTheSessionWithStatusOne) {
    ScriptedPlatform failing;
    failing.script.discoverCode = 87;
    failing.systemTexts[87] = "The parameter is incorrect.\r\n";
    const ProgramRun result = runProgram(failing, {"watch", "--local", "off", "--remote", "10.1.2.0/24"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cvnt: Discover failed with error 87: The parameter is incorrect.\n");
    // Here the watch for the stop request ends before Uninitialize, the reverse of the order after
    // a clean end.
    EXPECT_EQ(failing.script.log, joinedLogs({{kLoad, "Initialize", "stop watched", kNotice,
                                                "line round 1, 0 adapter ports present: searching", kDiscover,
                                                "line cleared", "stop unwatched", "Uninitialize"}}));
}

// Widens byte by byte, which is right for ASCII only: a UTF-8 sequence would become one character
// per byte instead of one code point.
std::u32string wide(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// Every line is an object with the event, its round and the time the round's search ended;
// each round ends with a "round" event that counts the ports present, even a round without
// changes.
TEST(CliWatch, JsonGivesOneObjectPerLineAndCompletesEveryRound) {
    ScriptedPlatform platform;
    // The second port is missing from rounds 2 and 3. With the default of 2 missed rounds it still
    // counts as present in round 2 and is reported gone in round 3.
    platform.script.recordsOfRound = {{kA1, kB1}, {kA1}, {kA1}};
    const ProgramRun result = runProgram(platform, {"watch", "--local", "off", "--remote", "10.1.2.0/24", "--json", "--rounds", "3"});
    ASSERT_EQ(result.status, 0);
    std::istringstream stream(result.out);
    std::vector<std::u32string> events;
    for (std::string line; std::getline(stream, line);) {
        JsonValue object;
        std::string error;
        // A line that is not a complete JSON value ends the test here, before its members are
        // read.
        ASSERT_TRUE(JsonReader::parse(line, object, error)) << error << ": " << line;
        // The reader keeps a number as its text, so the round is compared digit for digit as it
        // was written.
        std::u32string text = member(object, U"event")->string + U" " + wide(member(object, U"round")->number);
        // Among the expected events the "round" ones alone have this member, so the text of the
        // others goes from the round straight to the time.
        if (const JsonValue* present = member(object, U"present")) text += U" present " + wide(present->number);
        ASSERT_NE(member(object, U"time"), nullptr) << line;
        events.push_back(text + U" " + member(object, U"time")->string);
    }
    // The times are in UTC, an hour behind the local 08:12:04.120 that the table lines show for
    // the same round. Both ports of round 1 carry one time, that of the search's end.
    const std::vector<std::u32string> expected = {
        U"appeared 1 2026-12-24T07:12:04.120Z", U"appeared 1 2026-12-24T07:12:04.120Z",
        U"round 1 present 2 2026-12-24T07:12:04.120Z", U"round 2 present 2 2026-12-24T07:12:05.120Z",
        U"gone 3 2026-12-24T07:12:06.120Z", U"round 3 present 1 2026-12-24T07:12:06.120Z"};
    EXPECT_TRUE(events == expected) << result.out;
}

// The lines of watch show the network's control characters escaped, a C1 control in UTF-8
// too, on a console and redirected alike.
TEST(CliWatch, ConsoleOutputShowsControlCharactersEscaped) {
    // The bytes C2 9B are U+009B, which a terminal can take as the start of a control sequence;
    // with 2J after it that would clear the screen. The literal is split because a hex escape
    // takes in all hex digits that follow, and the 2 would become part of it.
    const std::string hostile = record("000400a112c3", "1", "10.1.2.11", "<MODEL>A\xc2\x9b" "2J</MODEL>");
    struct ConsoleCase {
        bool console;
        const char* out;
    };
    const ConsoleCase cases[] = {
        {true, "08:12:04.120 + 000400a112c3 port 1 at 10.1.2.11, model A\\xc2\\x9b2J\n"},
        {false, "08:12:04.120 + 000400a112c3 port 1 at 10.1.2.11, model A\\xc2\\x9b2J\n"},
    };
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.console);
        ScriptedPlatform platform;
        platform.consoleOutput = c.console;
        // One round with one record.
        platform.script.recordsOfRound = {{hostile}};
        const ProgramRun result = runProgram(platform, {"watch", "--local", "off", "--remote", "10.1.2.0/24", "--rounds", "1"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
    }
}

}  // namespace
