// What watch reports between rounds: AdapterWatch's events and the lines they are printed as.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "AdapterWatch.h"
#include "JsonReader.h"
#include "Output.h"
#include "WatchRecords.h"

namespace {

using namespace watchRecords;

// Feeds AdapterWatch made-up rounds of records and compares the events it returns, directly or as
// the lines that output::watchText and output::watchJsonLine print. A watch remembers ports from
// round to round, so within a test the order of the rounds matters: what a round reports depends
// on the rounds before it. The number given to the constructor is how many rounds in a row a port
// must stay silent to be reported gone. This helper plays one round and joins the lines of its
// events, giving an empty text when there is nothing to report.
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
    // One history, read downwards. Port 2 of 000400a112c3 is missed in rounds 3 and 4 and is gone
    // in the second of them; coming back in round 5 it goes behind 0004001a2b3c, so in round 7 it
    // is reported after it. The last round is the first that misses the remaining port, so that
    // one still counts as present.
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
        // The silent rounds before the last one print nothing: with 5 these are four quiet rounds
        // and the fifth brings the line; with 1 the loop does not run at all.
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
    // A multiple of 3, so that every third index, 0 to 2997, is exactly kPorts / 3 = 1000 ports.
    const int kPorts = 3000;
    auto port = [](int index, const char* ip) {
        // Twelve digits and the NUL. Index 2999 is bb7 in hexadecimal, which gives 000400000bb7.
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
    // With 1, a port is gone in the first round that misses it, so one thinned round is enough.
    AdapterWatch watch(1);
    std::vector<WatchEvent> events = watch.round(all("10.1.2.1", 1));
    EXPECT_EQ(count(events, WatchEvent::Kind::Appeared), kPorts);
    // Every third port answers: the others are gone, in the order in which they appeared.
    events = watch.round(all("10.1.2.1", 3));
    EXPECT_EQ(count(events, WatchEvent::Kind::Gone), kPorts - kPorts / 3);
    // front() and back() below need at least one event. The first silent port is index 1, the last
    // 2999, as 2999 leaves 2 when divided by 3.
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
        // Takes the index back out of the MAC: the digits after 0004, read as hexadecimal.
        const int index = std::stoi(event.record.value("MACUAA").substr(4), nullptr, 16);
        EXPECT_EQ(event.kind == WatchEvent::Kind::Changed, index % 3 == 0) << index;
        if (event.kind == WatchEvent::Kind::Changed) {
            ASSERT_EQ(event.changes.size(), 1u);
            EXPECT_EQ(event.changes[0].oldValue, "10.1.2.1");
        }
    }
    EXPECT_EQ(watch.present(), static_cast<std::size_t>(kPorts));
    // The same records once more: the new addresses have been taken over, so nothing differs.
    EXPECT_TRUE(watch.round(next).empty());
}

TEST(CliAdapterWatch, LinesShowControlBytesEscaped) {
    AdapterWatch watch(2);
    // CR, ESC and the newline inside a value are printed as \x0d, \x1b and \x0a, so a value can
    // neither break the line nor steer the terminal; the printable [2J stays as it is.
    EXPECT_EQ(lines(watch, {record("00040000000a", "1", "10.1.2.1\r\x1b[2J", "<MODEL>a\nb</MODEL>")}),
              "+ 00040000000a port 1 at 10.1.2.1\\x0d\\x1b[2J, model a\\x0ab\n");
}

TEST(CliAdapterWatch, JsonLinesCarryTheEventTheRoundAndTheRecord) {
    AdapterWatch watch(1);
    // Three rounds give one event each: the port appears, changes, and is gone at once when the
    // empty round misses it, since the limit is 1.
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
    // -1 converted to std::size_t is its largest value, which no list of changes reaches. The
    // record keeps four fields through the change because one is added, LOCATION, and one dropped,
    // NAME.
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
                // An empty expected text means the field was absent on that side, which the line
                // writes as null and not as an empty string.
                if (expected[change][sideIndex].empty()) {
                    EXPECT_EQ(side->kind, JsonValue::Kind::Null);
                } else {
                    EXPECT_TRUE(side->string == expected[change][sideIndex]);
                }
            }
        }
    }
}

}  // namespace
