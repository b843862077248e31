#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "SearchProgress.h"

namespace {

struct LineCase {
    const char* what;
    const char* parameters;
    std::uint64_t elapsedMs;
    const char* line;
};

// The times follow from the plug-in's window: each first query one turn of RATE after the one
// before (QUERIES turns a target when its copies fill the turns between), each pass one time-out
// long, at most PARALLEL subnet passes and 65,536 range hosts open at once.
const LineCase kLines[] = {
    // 1,022 hosts: the last first query at 1,021 x 0.5 ms, then 2 s.
    {"a /22 sweep at its start", "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.0.0/22;</SWEEP><RATE>2000</RATE><PARALLEL>1024</PARALLEL>",
     0, "discovering: 1 of 1022 hosts asked, 0.0 s of about 2.5 s"},
    {"a /22 sweep half sent", "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.0.0/22;</SWEEP><RATE>2000</RATE><PARALLEL>1024</PARALLEL>",
     255, "discovering: 511 of 1022 hosts asked, 0.2 s of about 2.5 s"},
    {"a /22 sweep all sent, listening", "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.0.0/22;</SWEEP><RATE>2000</RATE><PARALLEL>1024</PARALLEL>",
     1000, "discovering: 1022 of 1022 hosts asked, 1.0 s of about 2.5 s"},
    {"a /22 sweep past its end", "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.0.0/22;</SWEEP><RATE>2000</RATE><PARALLEL>1024</PARALLEL>",
     2600, "discovering: all 1022 hosts asked, 2.6 s, past the expected 2.5 s"},
    // 65,534 first queries 0.5 ms apart, then 2 s.
    {"a /16 sweep in its fourth group", "<LocalSubnets>0</LocalSubnets><SWEEP>10.2.0.0/16;</SWEEP><RATE>2000</RATE>",
     10000, "discovering: 20001 of 65534 hosts asked, 10.0 s of about 34.7 s"},
    {"a /16 sweep at a slower rate", "<LocalSubnets>0</LocalSubnets><SWEEP>10.2.0.0/16;</SWEEP><RATE>500</RATE>",
     1000, "discovering: 501 of 65534 hosts asked, 1.0 s of about 2 min 13 s"},
    {"a /8 sweep: hours", "<LocalSubnets>0</LocalSubnets><SWEEP>10.0.0.0/8;</SWEEP><RATE>2000</RATE>",
     0, "discovering: 1 of 16777214 hosts asked, 0.0 s of about 2 h 19 min"},
    {"excluded hosts are not asked", "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.0.0/24;!10.1.0.0/25;</SWEEP><RATE>2000</RATE>",
     5000, "discovering: all 127 hosts asked, 5.0 s, past the expected 2.0 s"},
    // Two queries a host, 10 a second, time-out 200 ms: each host's copy takes the turn after its
    // first query (at 100 ms, the last within half the time-out), so the first queries leave at
    // 0, 200 and 400 ms.
    {"copies between the first queries", "<LocalSubnets>0</LocalSubnets><SWEEP>10.9.0.1-10.9.0.3;</SWEEP><TIMEOUT>200</TIMEOUT><QUERIES>2</QUERIES><RATE>10</RATE>",
     150, "discovering: 1 of 3 hosts asked, 0.1 s of about 0.6 s"},
    // Remote subnets one after another, 2 s each.
    {"many subnets in sequence", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.0.0:255.255.255.0;10.1.1.0:255.255.255.0;10.1.2.0:255.255.255.0;10.1.3.0:255.255.255.0;10.1.4.0:255.255.255.0;10.1.5.0:255.255.255.0;10.1.6.0:255.255.255.0;10.1.7.0:255.255.255.0;10.1.8.0:255.255.255.0;10.1.9.0:255.255.255.0;10.1.10.0:255.255.255.0;10.1.11.0:255.255.255.0;</RemoteSubnets>",
     5200, "discovering: 3 of 12 subnets asked, 5.2 s of about 24.0 s"},
    {"many subnets past their end", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.0.0:255.255.255.0;10.1.1.0:255.255.255.0;10.1.2.0:255.255.255.0;10.1.3.0:255.255.255.0;10.1.4.0:255.255.255.0;10.1.5.0:255.255.255.0;10.1.6.0:255.255.255.0;10.1.7.0:255.255.255.0;10.1.8.0:255.255.255.0;10.1.9.0:255.255.255.0;10.1.10.0:255.255.255.0;10.1.11.0:255.255.255.0;</RemoteSubnets>",
     25000, "discovering: all 12 subnets asked, 25.0 s, past the expected 24.0 s"},
    {"one subnet named twice is one pass", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.0.0:255.255.255.0;10.1.0.7:255.255.255.0;10.1.1.0:255.255.255.0;</RemoteSubnets>",
     0, "discovering: 1 of 2 subnets asked, 0.0 s of about 4.0 s"},
    // PARALLEL 4 over 10 subnets: groups of 4, 4 and 2, 3 s each.
    {"subnets four at a time", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.0.0:255.255.255.0;10.1.1.0:255.255.255.0;10.1.2.0:255.255.255.0;10.1.3.0:255.255.255.0;10.1.4.0:255.255.255.0;10.1.5.0:255.255.255.0;10.1.6.0:255.255.255.0;10.1.7.0:255.255.255.0;10.1.8.0:255.255.255.0;10.1.9.0:255.255.255.0;</RemoteSubnets><TIMEOUT>3000</TIMEOUT><PARALLEL>4</PARALLEL>",
     3500, "discovering: 8 of 10 subnets asked, 3.5 s of about 9.0 s"},
    {"one subnet: the times alone", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets><PARALLEL>64</PARALLEL>",
     1300, "discovering 1.3 s of about 2.0 s"},
    {"one subnet past its end", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets>",
     2100, "discovering 2.1 s, past the expected 2.0 s"},
    // A host that is also a table target is searched once, as that target: 2 subnets' passes,
    // then the one host left, 0.5 ms apart.
    {"hosts and single hosts together", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.8.0.5:255.255.255.255;10.9.0.1:255.255.255.255;</RemoteSubnets><SWEEP>10.9.0.0/30;</SWEEP><UNICAST>1</UNICAST><RATE>2000</RATE><PARALLEL>1024</PARALLEL>",
     2500, "discovering: all 3 targets asked, 2.5 s, past the expected 2.0 s"},
    // Without PARALLEL the second subnet pass waits for the first to end; the hosts between
    // them in the run's order do not.
    {"hosts between subnets one after another", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.8.0.1:255.255.255.255;10.8.0.9:255.255.255.255;</RemoteSubnets><SWEEP>10.8.0.2-10.8.0.4;</SWEEP><UNICAST>1</UNICAST><RATE>2000</RATE>",
     1000, "discovering: 4 of 5 targets asked, 1.0 s of about 4.0 s"},
    {"hosts after a waiting subnet wait too", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.8.0.1:255.255.255.255;10.8.0.5:255.255.255.255;</RemoteSubnets><SWEEP>10.8.0.2-10.8.0.8;</SWEEP><UNICAST>1</UNICAST><RATE>2000</RATE>",
     1999, "discovering: 4 of 8 targets asked, 1.9 s of about 4.0 s"},
    // 65,536 hosts open at once: the next waits for the first to end, at 2 s.
    {"a window full of hosts", "<LocalSubnets>0</LocalSubnets><SWEEP>10.2.0.0/15;</SWEEP><RATE>1000000</RATE>",
     1000, "discovering: 65536 of 131070 hosts asked, 1.0 s of about 4.0 s"},
    // Two queries a host at 2,000 a second and 2 s: the first 1,000 hosts' queries leave back to
    // back in the first 0.5 s, their copies take the next 0.5 s, then the next wave.
    {"first queries in waves", "<LocalSubnets>0</LocalSubnets><SWEEP>10.2.0.0/20;</SWEEP><QUERIES>2</QUERIES><RATE>2000</RATE>",
     750, "discovering: 1000 of 4094 hosts asked, 0.7 s of about 6.0 s"},
    // The computer's own subnets: only the plug-in knows how many.
    {"the computer's subnets in sequence", "<LocalSubnets>1</LocalSubnets>", 4100, "discovering: 3 subnets asked, 4.1 s"},
    {"the empty text searches them too", "", 100, "discovering: 1 subnet asked, 0.1 s"},
    {"the computer's and remote subnets", "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets><TIMEOUT>1000</TIMEOUT>",
     2500, "discovering: 3 subnets asked, 2.5 s"},
    {"the computer's subnets side by side", "<LocalSubnets>1</LocalSubnets><PARALLEL>64</PARALLEL>", 2500,
     "discovering: subnets asked 64 at a time, 2.5 s"},
    {"a refused sweep searches nothing", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets><SWEEP>10.1.0.0/33;</SWEEP>",
     700, "discovering 0.7 s"},
};

TEST(CliSearchProgress, LineOfElapsedTime) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(liveText::search("discovering", c.parameters)(c.elapsedMs), c.line);
    }
}

// The asked count never falls as time goes on and ends at the total, at the expected end.
TEST(CliSearchProgress, AskedGrowsToTheTotalAtTheExpectedEnd) {
    const char* const texts[] = {
        "<LocalSubnets>0</LocalSubnets><SWEEP>10.2.0.0/20;</SWEEP><RATE>2000</RATE>",
        "<LocalSubnets>0</LocalSubnets><SWEEP>10.2.0.0/22;</SWEEP><TIMEOUT>300</TIMEOUT><QUERIES>8</QUERIES><RATE>3000</RATE>",
        "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.0.0:255.255.255.0;10.1.1.0:255.255.255.0;10.1.2.0:255.255.255.0;</RemoteSubnets><PARALLEL>2</PARALLEL>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const SearchProgress progress = SearchProgress::ofDiscover(text);
        ASSERT_TRUE(progress.knowsTotal());
        std::uint64_t before = 0;
        for (std::uint64_t at = 0; at <= progress.expectedMs(); at += 7) {
            const std::uint64_t asked = progress.askedBy(at);
            EXPECT_GE(asked, before) << at;
            EXPECT_LE(asked, progress.targets()) << at;
            before = asked;
        }
        EXPECT_EQ(progress.askedBy(progress.expectedMs()), progress.targets());
    }
}

struct DurationCase {
    std::uint64_t milliseconds;
    const char* text;
};

TEST(CliSearchProgress, Durations) {
    const DurationCase cases[] = {
        {0, "0.0 s"},          {99, "0.0 s"},          {1350, "1.3 s"},        {59999, "59.9 s"},
        {60000, "1 min 00 s"}, {125400, "2 min 05 s"}, {3599999, "59 min 59 s"}, {3600000, "1 h 00 min"},
        {11227000, "3 h 07 min"},
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(liveText::duration(c.milliseconds), c.text);
    }
}

TEST(CliSearchProgress, PlainLine) {
    EXPECT_EQ(liveText::plain("round 2, 3 adapter ports present: waiting")(1250),
              "round 2, 3 adapter ports present: waiting 1.2 s");
}

// Configure's wait with searches of 2 s: its own search for the adapter and the change, a pause
// of 5 s, then up to 30 rounds of a pause of 5 s and a search: 217 s at most.
TEST(CliSearchProgress, ConfigureWait) {
    const DurationCase cases[] = {
        {1000, "configuring 000400a112c3: finding it and sending the change, 1.0 s of at most about 3 min 37 s"},
        {3000, "configuring 000400a112c3: waiting for it to take its new settings, 3.0 s of at most about 3 min 37 s"},
        {7000, "configuring 000400a112c3: looking for it at its new settings (search 1 of 30), 7.0 s of at most about 3 min 37 s"},
        {21100, "configuring 000400a112c3: looking for it at its new settings (search 3 of 30), 21.1 s of at most about 3 min 37 s"},
        {217000, "configuring 000400a112c3: looking for it at its new settings (search 30 of 30), 3 min 37 s of at most about 3 min 37 s"},
        {220000, "configuring 000400a112c3: still in the plug-in, 3 min 40 s, past the expected 3 min 37 s"},
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(liveText::configureWait("000400a112c3", 2000)(c.milliseconds), c.text);
    }
    // A longer time-out lengthens each search and the whole: 5 + 30 x (5 + 10) + 10 s.
    EXPECT_EQ(liveText::configureWait("0004001a2b3c", 10000)(12000),
              "configuring 0004001a2b3c: waiting for it to take its new settings, 12.0 s of at most about 7 min 45 s");
}

// The program hands its own parameter text to the line: each command's line, read at a time.
TEST(CliSearchProgress, TheCommandsDrawTheirRunsLine) {
    struct CommandCase {
        std::vector<std::string> args;
        std::size_t line;  // which live line of the run
        std::uint64_t elapsedMs;
        const char* text;
    };
    const CommandCase cases[] = {
        {{"discover", "--sweep", "10.1.0.0/22"}, 0, 255, "discovering: 511 of 1022 hosts asked, 0.2 s of about 3.0 s"},
        // cvnt's two queries a host: waves of 250 first queries 2 ms apart, one every second,
        // so a host takes 4 ms on average: twice what one query takes (above).
        {{"discover", "--sweep", "10.2.0.0/16", "--rate", "500"}, 0, 1000,
         "discovering: 251 of 65534 hosts asked, 1.0 s of about 4 min 24 s"},
        {{"list", "--local", "off", "--parallel", "1", "--queries", "1", "--timeout", "1500", "--remote", "10.1.0.0/24",
          "--remote", "10.1.1.0/24", "--remote", "10.1.2.0/24", "MODEL=X"},
         0, 1600, "discovering: 2 of 3 subnets asked, 1.6 s of about 4.5 s"},
        {{"discover", "--local", "off", "--parallel", "2", "--remote", "10.1.0.0/24", "--remote", "10.1.1.0/24",
          "--remote", "10.1.2.0/24"},
         0, 2100, "discovering: 3 of 3 subnets asked, 2.1 s of about 4.0 s"},
        {{"watch", "--rounds", "1", "--local", "off", "--sweep", "10.1.0.0/22"}, 0, 4000,
         "round 1, 0 adapter ports present: searching: all 1022 hosts asked, 4.0 s, past the expected 3.0 s"},
        // Configure: the search for the adapter, then the plug-in's wait with searches of 4 s.
        {{"configure", "--local", "off", "--timeout", "4000", "--remote", "10.1.2.0/24", "--mac", "0004001a2b3c",
          "--dhcp"},
         0, 1000, "finding adapter 0004001a2b3c 1.0 s of about 4.0 s"},
        {{"configure", "--local", "off", "--timeout", "4000", "--remote", "10.1.2.0/24", "--mac", "0004001a2b3c",
          "--dhcp"},
         1, 30000,
         "configuring 0004001a2b3c: looking for it at its new settings (search 3 of 30), 30.0 s of at most about "
         "4 min 39 s"},
    };
    for (const CommandCase& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        ScriptedPlatform platform;
        platform.script.records = {
            "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA><IPADDRESS>10.1.2.12</IPADDRESS>"
            "<BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>"};
        runProgram(platform, c.args);
        ASSERT_GT(platform.lines.size(), c.line);
        EXPECT_EQ(platform.lines[c.line](c.elapsedMs), c.text);
    }
}

}  // namespace
