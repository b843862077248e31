// Host names among the targets run against the scripted plug-in: each is resolved once by
// ResolveHostName of the session, before the search, and one that does not resolve is a usage
// error naming it, after which nothing is searched or stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "CommandLineCases.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"

namespace {

using Log = std::vector<std::string>;

// Load entry expected when --dll is not given, as in the cases here. Logs are compared as text, so
// this must match the scripted platform's entry character for character.
const char* const kLoad = "load C:\\cvnt\\cvntncf.dll";
const std::string kRecord = "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><IPADDRESS>172.31.228.11</IPADDRESS>";

// The two calls of the buffer protocol for one name that resolves to `address`.
Log resolving(const std::string& name, const std::string& address) {
    return {"ResolveHostName " + name + " 0", "ResolveHostName " + name + " " + std::to_string(address.size() + 1)};
}

// Concatenates the parts in the order given and keeps repeats, because the position of every entry
// matters in the comparisons below.
Log joinedLogs(std::initializer_list<Log> parts) {
    Log log;
    for (const Log& part : parts) log.insert(log.end(), part.begin(), part.end());
    return log;
}

TEST(CliHostNames, AreResolvedByThePluginBeforeTheSearch) {
    const std::map<std::string, std::string> addresses = {{"printserver7", "172.31.228.11"},
                                                          {"frontdesk.corp.example", "10.231.1.20"}};
    const std::string tail = "<QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>";
    struct NameCase {
        Args args;
        Log resolved;          // the ResolveHostName calls, in order
        std::string discover;  // the text Discover is given
        const char* line;      // the live line of the search at its start
    };
    const NameCase cases[] = {
        {{"discover", "--local", "off", "--remote", "printserver7"},
         resolving("printserver7", "172.31.228.11"),
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>172.31.228.11:255.255.255.255;</RemoteSubnets>" + tail,
         "line discovering 0.0 s of about 2.0 s"},
        // Each name once, however often it is given; the entries keep their order.
        {{"discover", "--local", "off", "--remote", "frontdesk.corp.example", "--remote", "10.1.2.0/24", "--targets",
          "t.txt"},
         joinedLogs({resolving("frontdesk.corp.example", "10.231.1.20"), resolving("printserver7", "172.31.228.11")}),
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.231.1.20:255.255.255.255;10.1.2.0:255.255.255.0;"
         "172.31.228.11:255.255.255.255;10.231.1.20:255.255.255.255;</RemoteSubnets>" + tail,
         "line discovering: 3 of 3 subnets asked, 0.0 s of about 2.0 s"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        ScriptedPlatform platform;
        // Only the case with --targets reads this file; in the other it goes unread and leaves no
        // entry in the log.
        platform.files["t.txt"] = "printserver7\nfrontdesk.corp.example\n";
        platform.script.addresses = addresses;
        platform.script.records = {kRecord};
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("172.31.228.11"), std::string::npos) << result.out;
        // The read entries are taken from the run's own log, so the cases need not spell them out.
        // Their place is still checked: they are put in front of the load, so a read that happened
        // any later would make the comparison below fail.
        Log expected = {};
        for (const std::string& entry : platform.script.log) {
            if (entry.rfind("read ", 0) == 0) expected.push_back(entry);
        }
        expected = joinedLogs({expected, {kLoad, "Initialize"}, c.resolved,
                               {c.line, "Discover " + c.discover, "line cleared"}});
        // Has to stop the test when the log is shorter, since the next statement builds a range of
        // expected.size() entries from its start. What follows the cleared line, such as the
        // enumeration, is not compared here.
        ASSERT_GE(platform.script.log.size(), expected.size());
        EXPECT_EQ(Log(platform.script.log.begin(), platform.script.log.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
    }
}

TEST(CliHostNames, ANameThatDoesNotResolveIsAUsageErrorNamingIt) {
    struct MissingCase {
        Args args;
        const char* message;
    };
    // A name from the command line is reported under its option, one from a targets file under the
    // file and its line number. In the first case printserver7 does resolve, so the message must
    // pick out the second name and not simply the first one given.
    const MissingCase cases[] = {
        {{"discover", "--local", "off", "--remote", "printserver7", "--remote", "nosuchprinter"},
         "cvnt: --remote: the host name 'nosuchprinter' does not resolve\nusage: cvnt discover "},
        {{"list", "--targets", "t.txt", "MODEL=X"}, "cvnt: t.txt:2: the host name 'nosuchprinter' does not resolve\n"},
        {{"watch", "--local", "off", "--remote", "nosuchprinter", "--rounds", "1"},
         "the host name 'nosuchprinter' does not resolve\nusage: cvnt watch "},
        {{"configure", "--local", "off", "--remote", "nosuchprinter", "--mac", "000400a112c3", "--dhcp"},
         "the host name 'nosuchprinter' does not resolve\nusage: cvnt configure "},
        {{"register", "--remote", "nosuchprinter"}, "the host name 'nosuchprinter' does not resolve\nusage: cvnt register "},
        {{"register", "--add", "nosuchprinter"}, "cvnt: --add: the host name 'nosuchprinter' does not resolve"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        ScriptedPlatform platform;
        platform.files["t.txt"] = "sweep 10.1.5.0/30\nnosuchprinter\n";
        platform.script.addresses = {{"printserver7", "172.31.228.11"}};
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The session ends; nothing was searched, changed or stored.
        ASSERT_FALSE(platform.script.log.empty());
        // Resolving needs the plug-in, so unlike other usage errors this one is found after the
        // session has begun. It must still be closed, and nothing may be called after that.
        EXPECT_EQ(platform.script.log.back(), "Uninitialize");
        // rfind with position 0 matches only at the start of the entry, so npos means that the
        // entry does not begin with that text. The last check says "read HKLM" and not just "read
        // ", because the list case rightly logs the reading of t.txt.
        for (const std::string& entry : platform.script.log) {
            EXPECT_EQ(entry.rfind("Discover", 0), std::string::npos) << entry;
            EXPECT_EQ(entry.rfind("RegisterRemoteSubnets", 0), std::string::npos) << entry;
            EXPECT_EQ(entry.rfind("read HKLM", 0), std::string::npos) << entry;
        }
    }
}

// A name whose address an exclusion leaves out is not asked; one an exclusion cuts into is
// refused as soon as its address is known.
TEST(CliHostNames, ExclusionsApplyToTheAddressTheNameHas) {
    ScriptedPlatform platform;
    platform.script.addresses = {{"a.example", "10.7.0.1"}, {"b.example", "10.8.0.1"}};
    const ProgramRun left = runProgram(platform, {"discover", "--local", "off", "--remote", "a.example", "--remote",
                                                  "b.example", "--exclude", "10.7.0.0/16", "--json"});
    EXPECT_EQ(left.status, 0) << left.err;
    EXPECT_NE(std::find(platform.script.log.begin(), platform.script.log.end(),
                        "Discover <LocalSubnets>0</LocalSubnets><RemoteSubnets>10.8.0.1:255.255.255.255;</RemoteSubnets>"
                        "<QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>"),
              platform.script.log.end());

    // With its one target excluded the run has nothing to ask. That is known only once a.example
    // has been resolved, so the result is a usage status from a session that was opened and has to
    // be ended.
    ScriptedPlatform only;
    only.script.addresses = {{"a.example", "10.7.0.1"}};
    const ProgramRun nothing =
        runProgram(only, {"discover", "--local", "off", "--remote", "a.example", "--exclude", "10.7.0.0/16"});
    EXPECT_EQ(nothing.status, 2);
    EXPECT_NE(nothing.err.find("cvnt: the exclusions leave nothing to search"), std::string::npos) << nothing.err;
    EXPECT_EQ(only.script.log.back(), "Uninitialize");
}

}  // namespace
