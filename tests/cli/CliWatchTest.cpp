// watch: what it reports between rounds (AdapterWatch and its lines), and the whole subcommand
// against the scripted plug-in: one session, the rounds, the stop request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "CommandLine.h"
#include "JsonReader.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "Errors.h"
#include "Output.h"

namespace {

using Args = std::vector<std::string>;
using Log = std::vector<std::string>;
using Round = std::vector<std::string>;

std::string record(const char* mac, const char* port, const char* ip, const std::string& more = "") {
    return std::string("<MACUAA>") + mac + "</MACUAA><ADAPTERPORT>" + port + "</ADAPTERPORT><IPADDRESS>" + ip +
           "</IPADDRESS>" + more;
}

const std::string kA1 = record("000400a112c3", "1", "10.1.2.11", "<MODEL>Net Adapter 3</MODEL>");
const std::string kA2 = record("000400a112c3", "2", "10.1.2.11", "<MODEL>Net Adapter 3</MODEL>");
const std::string kB1 = record("0004001a2b3c", "1", "10.1.2.12", "<NAME>hall</NAME>");
const std::string kB1Moved = record("0004001a2b3c", "1", "10.1.2.61", "<NAME>hall</NAME>");
const std::string kB1Reordered =
    "<NAME>hall</NAME><IPADDRESS>10.1.2.61</IPADDRESS><ADAPTERPORT>1</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA>";
const std::string kB1Renamed = record("0004001a2b3c", "1", "10.1.2.61", "<LOCATION>Room 12</LOCATION>");

std::string lines(AdapterWatch& watch, const Round& round) {
    std::string text;
    for (const WatchEvent& event : watch.round(round)) text += output::watchText(event);
    return text;
}

TEST(CliAdapterWatch, ReportsWhatChangedFromRoundToRound) {
    struct RoundCase {
        Round records;
        const char* printed;
        std::size_t present;
    };
    const RoundCase rounds[] = {
        {{kA1, kA2, kB1},
         "+ 000400a112c3 port 1 at 10.1.2.11, model Net Adapter 3\n"
         "+ 000400a112c3 port 2 at 10.1.2.11, model Net Adapter 3\n"
         "+ 0004001a2b3c port 1 at 10.1.2.12\n",
         3},
        {{kA1, kA2, kB1}, "", 3},                                          // nothing changed
        {{kB1Moved, kA1}, "~ 0004001a2b3c port 1: IPADDRESS 10.1.2.12 -> 10.1.2.61\n", 3},  // A2 missed once
        {{kA1, kB1Reordered}, "- 000400a112c3 port 2 at 10.1.2.11: no answer for 2 rounds\n", 2},  // order is no change
        {{kA2, kA1, kB1Renamed},
         "+ 000400a112c3 port 2 at 10.1.2.11, model Net Adapter 3\n"       // answers again: appears again
         "~ 0004001a2b3c port 1: LOCATION (none) -> Room 12, NAME hall -> (none)\n",
         3},
        {{kA1, kA1}, "", 3},  // B1 and A2 missed once; a repeated key adds nothing
        {{kA1},               // gone in the order in which they (last) appeared
         "- 0004001a2b3c port 1 at 10.1.2.61: no answer for 2 rounds\n"
         "- 000400a112c3 port 2 at 10.1.2.11: no answer for 2 rounds\n",
         1},
        {{}, "", 1},
    };
    AdapterWatch watch(2);
    int number = 0;
    for (const RoundCase& c : rounds) {
        SCOPED_TRACE("round " + std::to_string(++number));
        EXPECT_EQ(lines(watch, c.records), c.printed);
        EXPECT_EQ(watch.present(), c.present);
    }
}

TEST(CliAdapterWatch, GoneAfterTheRoundsAskedFor) {
    struct GoneCase {
        unsigned goneAfter;
        int silentRounds;  // before the port is reported gone
    };
    for (const GoneCase& c : {GoneCase{1, 1}, GoneCase{2, 2}, GoneCase{5, 5}}) {
        SCOPED_TRACE(c.goneAfter);
        AdapterWatch watch(c.goneAfter);
        watch.round({kA1, kB1});
        for (int round = 1; round < c.silentRounds; ++round) EXPECT_EQ(lines(watch, {kA1}), "") << round;
        EXPECT_EQ(lines(watch, {kA1}), "- 0004001a2b3c port 1 at 10.1.2.12: no answer for " +
                                           std::to_string(c.silentRounds) +
                                           (c.silentRounds == 1 ? " round\n" : " rounds\n"));
        EXPECT_EQ(watch.present(), 1u);
    }
}

// Many ports, some gone and back: each is found again by its key after the others around it
// have been forgotten, and its changes are its own.
TEST(CliAdapterWatch, KeepsEachPortApartAmongMany) {
    const int kPorts = 3000;
    auto port = [](int index, const char* ip) {
        char mac[13];
        std::snprintf(mac, sizeof mac, "0004%08x", index);
        return record(mac, index % 2 == 0 ? "1" : "2", ip);
    };
    auto all = [&](const char* ip, int every) {
        Round round;
        for (int index = 0; index < kPorts; index += every) round.push_back(port(index, ip));
        return round;
    };
    auto count = [](const std::vector<WatchEvent>& events, WatchEvent::Kind kind) {
        return std::count_if(events.begin(), events.end(), [&](const WatchEvent& e) { return e.kind == kind; });
    };
    AdapterWatch watch(1);
    std::vector<WatchEvent> events = watch.round(all("10.1.2.1", 1));
    EXPECT_EQ(count(events, WatchEvent::Kind::Appeared), kPorts);
    // Every third port answers: the others are gone, in the order in which they appeared.
    events = watch.round(all("10.1.2.1", 3));
    EXPECT_EQ(count(events, WatchEvent::Kind::Gone), kPorts - kPorts / 3);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().record.value("MACUAA"), "000400000001");
    EXPECT_EQ(events.back().record.value("MACUAA"), "000400000bb7");
    EXPECT_EQ(watch.present(), static_cast<std::size_t>(kPorts / 3));
    // All answer, the ones kept with a new address: those change, the others appear again.
    Round next = all("10.1.2.9", 1);
    events = watch.round(next);
    EXPECT_EQ(count(events, WatchEvent::Kind::Changed), kPorts / 3);
    EXPECT_EQ(count(events, WatchEvent::Kind::Appeared), kPorts - kPorts / 3);
    for (const WatchEvent& event : events) {
        const int index = std::stoi(event.record.value("MACUAA").substr(4), nullptr, 16);
        EXPECT_EQ(event.kind == WatchEvent::Kind::Changed, index % 3 == 0) << index;
        if (event.kind == WatchEvent::Kind::Changed) {
            ASSERT_EQ(event.changes.size(), 1u);
            EXPECT_EQ(event.changes[0].oldValue, "10.1.2.1");
        }
    }
    EXPECT_EQ(watch.present(), static_cast<std::size_t>(kPorts));
    EXPECT_TRUE(watch.round(next).empty());
}

TEST(CliAdapterWatch, LinesShowControlBytesEscaped) {
    AdapterWatch watch(2);
    EXPECT_EQ(lines(watch, {record("00040000000a", "1", "10.1.2.1\r\x1b[2J", "<MODEL>a\nb</MODEL>")}),
              "+ 00040000000a port 1 at 10.1.2.1\\x0d\\x1b[2J, model a\\x0ab\n");
}

// The value of `name` in a JSON object, or null.
const JsonValue* member(const JsonValue& object, const std::u32string& name) {
    for (std::size_t index = 0; index < object.names.size(); ++index) {
        if (object.names[index] == name) return &object.items[index];
    }
    return nullptr;
}

TEST(CliAdapterWatch, JsonLinesCarryTheEventTheRoundAndTheRecord) {
    AdapterWatch watch(1);
    std::vector<WatchEvent> events = watch.round({kB1});
    std::vector<WatchEvent> more = watch.round({kB1Renamed});
    events.insert(events.end(), more.begin(), more.end());
    more = watch.round({});
    events.insert(events.end(), more.begin(), more.end());
    ASSERT_EQ(events.size(), 3u);

    struct LineCase {
        const char32_t* event;
        unsigned round;
        std::size_t fields;    // of the record
        std::size_t changes;   // -1: no "changes" member
    };
    const LineCase cases[] = {{U"appeared", 1, 4, std::size_t(-1)}, {U"changed", 2, 4, 3}, {U"gone", 3, 4, std::size_t(-1)}};
    for (std::size_t index = 0; index < events.size(); ++index) {
        SCOPED_TRACE(index);
        const std::string line = output::watchJsonLine(events[index], cases[index].round, "2026-12-24T07:12:03.120Z");
        ASSERT_EQ(line.find('\n'), line.size() - 1) << line;  // one line each
        JsonValue object;
        std::string error;
        ASSERT_TRUE(JsonReader::parse(line, object, error)) << error << ": " << line;
        ASSERT_EQ(object.kind, JsonValue::Kind::Object);
        ASSERT_NE(member(object, U"event"), nullptr);
        EXPECT_TRUE(member(object, U"event")->string == cases[index].event);
        ASSERT_NE(member(object, U"round"), nullptr);
        EXPECT_EQ(member(object, U"round")->number, std::to_string(cases[index].round));
        ASSERT_NE(member(object, U"time"), nullptr);
        EXPECT_TRUE(member(object, U"time")->string == U"2026-12-24T07:12:03.120Z");
        ASSERT_NE(member(object, U"record"), nullptr);
        EXPECT_EQ(member(object, U"record")->names.size(), cases[index].fields);
        const JsonValue* changes = member(object, U"changes");
        if (cases[index].changes == std::size_t(-1)) {
            EXPECT_EQ(changes, nullptr);
            continue;
        }
        ASSERT_NE(changes, nullptr);
        ASSERT_EQ(changes->items.size(), cases[index].changes);
        // IPADDRESS 10.1.2.12 -> 10.1.2.61, LOCATION null -> Room 12, NAME hall -> null.
        const std::u32string expected[3][3] = {
            {U"IPADDRESS", U"10.1.2.12", U"10.1.2.61"}, {U"LOCATION", U"", U"Room 12"}, {U"NAME", U"hall", U""}};
        for (std::size_t change = 0; change < 3; ++change) {
            const JsonValue& item = changes->items[change];
            EXPECT_TRUE(member(item, U"field")->string == expected[change][0]);
            for (int sideIndex = 1; sideIndex <= 2; ++sideIndex) {
                const JsonValue* side = member(item, sideIndex == 1 ? U"old" : U"new");
                ASSERT_NE(side, nullptr);
                if (expected[change][sideIndex].empty()) {
                    EXPECT_EQ(side->kind, JsonValue::Kind::Null);
                } else {
                    EXPECT_TRUE(side->string == expected[change][sideIndex]);
                }
            }
        }
    }
}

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
            ADD_FAILURE() << "parsed";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            ASSERT_NE(error.command(), nullptr);
            EXPECT_STREQ(error.command()->name, c.args[0].c_str());
        }
    }
}

const char* const kLoad = "load C:\\cvnt\\cvntncf.dll";
const char* const kDiscover = "Discover <LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>";

const char* const kNotice = "notice cvnt: stopping after the running search; Ctrl-C again quits now";

// The calls of one round whose Enumerate finds `records`; `announced`: the round begins by
// setting the stop notice (the first round, and every round after a pause).
Log roundLog(unsigned round, std::size_t present, const Round& records, bool announced = false) {
    std::size_t needed = 0;
    for (const std::string& text : records) needed += text.size() + 1;
    const std::string ports = std::to_string(present) + (present == 1 ? " adapter port" : " adapter ports");
    Log log;
    if (announced || round == 1) log.push_back(kNotice);
    for (const std::string& entry : {"line round " + std::to_string(round) + ", " + ports + " present: searching 0.0 s of about 2.0 s",
                                     std::string(kDiscover), std::string("line cleared"), std::string("Enumerate 0 ")}) {
        log.push_back(entry);
    }
    if (needed != 0) log.push_back("Enumerate " + std::to_string(needed) + " ");
    return log;
}

Log joinedLogs(std::vector<Log> parts) {
    Log all;
    for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(CliWatch, RunsTheRoundsInOneSessionAndStopsCleanly) {
    struct WatchCase {
        const char* name;
        Args options;  // after watch --local off
        unsigned stopAfterDiscovers;
        unsigned stopDuringWaitAfterDiscovers;
        Log log;
        const char* out;
        const char* err;
    };
    const Round first = {kA1, kB1};
    const Round second = {kA1, kB1Moved};
    const Log start = {kLoad, "Initialize", "stop watched"};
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
                     {"notice cleared", "line round 1, 2 adapter ports present: waiting 0.0 s", "wait 500", "line cleared"},
                     roundLog(2, 2, second, true),
                     {"notice cleared", "line round 2, 2 adapter ports present: waiting 0.0 s", "wait 500", "line cleared"},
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
        platform.script.recordsOfRound = {first, second, second};
        platform.stopAfterDiscovers = c.stopAfterDiscovers;
        platform.stopDuringWaitAfterDiscovers = c.stopDuringWaitAfterDiscovers;
        Args args = {"watch", "--local", "off", "--remote", "10.1.2.0/24"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(platform.script.log, c.log);
    }
}

TEST(CliWatch, AFailedSearchEndsTheSessionWithStatusOne) {
    ScriptedPlatform failing;
    failing.script.discoverCode = 87;
    failing.systemTexts[87] = "The parameter is incorrect.\r\n";
    const ProgramRun result = runProgram(failing, {"watch", "--local", "off", "--remote", "10.1.2.0/24"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cvnt: Discover failed with error 87: The parameter is incorrect.\n");
    EXPECT_EQ(failing.script.log, joinedLogs({{kLoad, "Initialize", "stop watched", kNotice,
                                                "line round 1, 0 adapter ports present: searching 0.0 s of about 2.0 s", kDiscover,
                                                "line cleared", "stop unwatched", "Uninitialize"}}));
}

std::u32string wide(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// Every line is an object with the event, its round and the time the round's search ended;
// each round ends with a "round" event that counts the ports present, even a round without
// changes.
TEST(CliWatch, JsonGivesOneObjectPerLineAndCompletesEveryRound) {
    ScriptedPlatform platform;
    platform.script.recordsOfRound = {{kA1, kB1}, {kA1}, {kA1}};
    const ProgramRun result = runProgram(platform, {"watch", "--local", "off", "--remote", "10.1.2.0/24", "--json", "--rounds", "3"});
    ASSERT_EQ(result.status, 0);
    std::istringstream stream(result.out);
    std::vector<std::u32string> events;
    for (std::string line; std::getline(stream, line);) {
        JsonValue object;
        std::string error;
        ASSERT_TRUE(JsonReader::parse(line, object, error)) << error << ": " << line;
        std::u32string text = member(object, U"event")->string + U" " + wide(member(object, U"round")->number);
        if (const JsonValue* present = member(object, U"present")) text += U" present " + wide(present->number);
        ASSERT_NE(member(object, U"time"), nullptr) << line;
        events.push_back(text + U" " + member(object, U"time")->string);
    }
    const std::vector<std::u32string> expected = {
        U"appeared 1 2026-12-24T07:12:04.120Z", U"appeared 1 2026-12-24T07:12:04.120Z",
        U"round 1 present 2 2026-12-24T07:12:04.120Z", U"round 2 present 2 2026-12-24T07:12:05.120Z",
        U"gone 3 2026-12-24T07:12:06.120Z", U"round 3 present 1 2026-12-24T07:12:06.120Z"};
    EXPECT_TRUE(events == expected) << result.out;
}

// The lines of watch show the network's control characters escaped, a C1 control in UTF-8
// too, on a console and redirected alike.
TEST(CliWatch, ConsoleOutputShowsControlCharactersEscaped) {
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
        platform.script.recordsOfRound = {{hostile}};
        const ProgramRun result = runProgram(platform, {"watch", "--local", "off", "--remote", "10.1.2.0/24", "--rounds", "1"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
    }
}

}  // namespace
