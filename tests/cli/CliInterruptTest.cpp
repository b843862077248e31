// Ctrl-C during each command, against the scripted platform: which presses end the program at
// once with the interrupted status and which only say that something under way is waited for,
// what the program calls up to its end and what it prints.
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLineCases.h"
#include "Commands.h"
#include "ScriptedPlatform.h"

namespace {

using Log = std::vector<std::string>;

const std::string kRecord =
    "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA><IPADDRESS>10.231.1.12</IPADDRESS>";
const char* const kLoad = "load C:\\cvnt\\cvntncf.dll";
const std::string kSubnet = "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets>";
// discover, list and watch send two queries a pass; configure's search the plug-in's one.
const std::string kDiscover = "Discover " + kSubnet + "<QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>";
const std::string kConfigureDiscover = "Discover " + kSubnet + "<PARALLEL>64</PARALLEL>";
const std::string kNotice = "cvnt: stopping after the running search; Ctrl-C again quits now";
const std::string kWaiting =
    "cvnt: the adapter's settings are being changed; waiting for the change to end (Ctrl-C again ends the "
    "program now, and the adapter may then have its new settings or its old)\n";

// The two calls of Enumerate that read kRecord with `filter`: the size, then the records.
Log enumerated(const std::string& filter) {
    return {"Enumerate 0 " + filter, "Enumerate " + std::to_string(kRecord.size() + 1) + " " + filter};
}

Log joinedLogs(std::vector<Log> parts) {
    Log all;
    for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(CliInterrupts, EachCommandEndsAtOnceOrWaitsForWhatIsUnderWay) {
    struct InterruptCase {
        const char* name;
        Args args;
        const char* during;   // the plug-in call during which the user presses
        unsigned presses;
        bool ends;            // the press ends the process (130, "cvnt: interrupted") instead of returning
        int status;
        // The calls of the run: up to the end of the process when it ends, else all of them.
        Log log;
        const char* outHolds; // nullptr: nothing on standard output
        const char* outLacks; // nullptr: nothing left out
        std::string err;
    };
    const Args search = {"--local", "off", "--remote", "10.1.2.0/24"};
    auto command = [&](std::initializer_list<const char*> words, std::initializer_list<const char*> more = {}) {
        Args args(words.begin(), words.end());
        args.insert(args.end(), search.begin(), search.end());
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The live lines as they read at their start (the scripted platform logs them at 0 ms).
    const char* const kDiscovering = "line discovering 0.0 s of about 2.0 s";
    const char* const kFinding = "line finding adapter 0004001a2b3c 0.0 s of about 2.0 s";
    const char* const kConfiguring =
        "line configuring 0004001a2b3c: finding it and sending the change, 0.0 s of at most about 3 min 37 s";
    const std::string mac = "<MACUAA>0004001a2b3c</MACUAA>";
    const Log configureSearch = joinedLogs({{kLoad, "Initialize", kFinding, kConfigureDiscover, "line cleared"},
                                            enumerated(mac)});
    const std::string change = "Configure " + kRecord + " | <IPADDRSOURCE>1</IPADDRSOURCE>";
    const InterruptCase cases[] = {
        // Without a press the search runs to its end.
        {"discover, no press", command({"discover"}, {"--json"}), "Discover", 0, false, 0,
         joinedLogs({{kLoad, "Initialize", kDiscovering, kDiscover, "line cleared"}, enumerated(""),
                     {"Uninitialize"}}),
         "\"0004001a2b3c\"", nullptr, ""},
        // A search that changes nothing ends at once: no Enumerate, no Uninitialize in between,
        // and no output, so that an interrupted search does not look like an empty result.
        {"discover", command({"discover"}, {"--json"}), "Discover", 1, true, 130,
         {kLoad, "Initialize", kDiscovering, kDiscover, "Ctrl-C", "end 130"}, nullptr, nullptr, ""},
        {"list", command({"list"}, {"--json"}), "Discover", 1, true, 130,
         {kLoad, "Initialize", kDiscovering, kDiscover, "Ctrl-C", "end 130"}, nullptr, nullptr, ""},
        {"configure, during the search", command({"configure"}, {"--mac", "0004001a2b3c", "--dhcp"}), "Discover", 1,
         true, 130, {kLoad, "Initialize", kFinding, kConfigureDiscover, "Ctrl-C", "end 130"}, nullptr,
         nullptr, ""},
        // During the change the first press only says that it waits; the change ends as it would
        // have, and the program with it.
        {"configure, one press during the change", command({"configure"}, {"--mac", "0004001a2b3c", "--dhcp"}),
         "Configure", 1, false, 0,
         joinedLogs({configureSearch, {kConfiguring, change, "Ctrl-C", "line cleared"}, enumerated(mac),
                     {"Uninitialize"}}),
         "Configured: adapter 0004001a2b3c", nullptr, kWaiting},
        // The second ends the program: the adapter may then have its new settings or its old.
        {"configure, two presses during the change", command({"configure"}, {"--mac", "0004001a2b3c", "--dhcp"}),
         "Configure", 2, true, 130,
         joinedLogs({configureSearch, {kConfiguring, change, "Ctrl-C", "Ctrl-C", "end 130"}}),
         "Configuring adapter 0004001a2b3c port 1 at 10.231.1.12", "Configured:", kWaiting},
        // watch shows its notice at once and stops after the running search, whose round it
        // still reports.
        {"watch", command({"watch"}), "Discover", 1, false, 0,
         joinedLogs({{kLoad, "Initialize", "stop watched", "notice " + kNotice,
                      "line round 1, 0 adapter ports present: searching 0.0 s of about 2.0 s", kDiscover, "Ctrl-C", "shown " + kNotice,
                      "line cleared"},
                     enumerated(""), {"Uninitialize", "stop unwatched"}}),
         "+ 0004001a2b3c port 1 at 10.231.1.12", nullptr, "cvnt: stopped after 1 round\n"},
    };
    for (const InterruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        platform.script.records = {kRecord};
        platform.script.during = [&](const std::string& call) {
            if (call != c.during) return;
            for (unsigned press = 0; press < c.presses; ++press) platform.pressCtrlC();
        };
        std::ostringstream out;
        std::ostringstream err;
        int status = -1;
        bool ended = false;
        try {
            status = commands::runProgram(c.args, platform, out, err);
        } catch (const ProcessEnded& end) {
            ended = true;
            status = end.status;
            // The line goes past the streams, through the platform.
            EXPECT_EQ(end.lastLine, "cvnt: interrupted\n");
        }
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(status, c.status);
        const Log& log = platform.script.log;
        if (c.ends) {
            // What the unwinding of the scripted end calls afterwards is no call of the program's.
            ASSERT_GE(log.size(), c.log.size());
            EXPECT_EQ(Log(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(c.log.size())), c.log);
        } else {
            EXPECT_EQ(log, c.log);
            // The handlers are gone with the command.
            EXPECT_FALSE(platform.handlingInterrupts());
            EXPECT_FALSE(platform.watchingForStop());
        }
        if (c.outHolds == nullptr) {
            EXPECT_EQ(out.str(), "");
        } else {
            EXPECT_NE(out.str().find(c.outHolds), std::string::npos) << out.str();
        }
        if (c.outLacks != nullptr) {
            EXPECT_EQ(out.str().find(c.outLacks), std::string::npos) << out.str();
        }
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
