// configure, resolve and register run against the scripted plug-in: the calls in order, what
// they are given, and what the program prints for each result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLineCases.h"
#include "JsonReader.h"
#include "Commands.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"

namespace {

using Log = std::vector<std::string>;

// The scripted plug-in answers every filter with all of these, so the program's own choice of
// the record shows.
const std::vector<std::string> kRecords = {
    "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400a112c3</MACUAA><IPADDRESS>10.231.1.11</IPADDRESS>",
    "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA><IPADDRESS>10.231.1.12</IPADDRESS>"
    "<BROADCASTADDRESS>10.231.1.255</BROADCASTADDRESS>",
    "<ADAPTERPORT>2</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA><IPADDRESS>10.231.1.12</IPADDRESS>"
    "<BROADCASTADDRESS>10.231.1.255</BROADCASTADDRESS>",
};

// The size the second Enumerate must ask for: each record's length plus one, so lengths 5 and 7
// would give 6 + 8 = 14. The records of the other adapter count too, because the scripted plug-in
// does not apply the filter.
std::string neededOfRecords() {
    std::size_t needed = 0;
    for (const std::string& record : kRecords) needed += record.size() + 1;
    return std::to_string(needed);
}

// The Discover of --local off --remote 10.1.2.0/24: 64 passes at a time and two queries a pass unless --parallel and --queries say otherwise.
const std::string kDiscoverSubnet = "Discover <LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets><PARALLEL>64</PARALLEL>";

const char* const kLoad = "load C:\\cvnt\\cvntncf.dll";
// The live lines of the search for the adapter (one subnet, 2 s) and of Configure's wait, at
// their start.
const char* const kFindingLine = "line finding adapter 0004001a2b3c 0.0 s of about 2.0 s";
const char* const kConfiguringLine =
    "line configuring 0004001a2b3c: finding it and sending the change, 0.0 s of at most about 3 min 37 s";

// The calls up to the search's Enumerate for adapter 0004001a2b3c, searching with --local off.
Log searchLog() {
    const std::string filter = " <MACUAA>0004001a2b3c</MACUAA>";
    return {kLoad, "Initialize", kFindingLine, kDiscoverSubnet, "line cleared",
            "Enumerate 0" + filter, "Enumerate " + neededOfRecords() + filter};
}

// log is taken by value, so the copy can be extended without changing the caller's log, and calls
// can be nested to join several pieces.
Log withTail(Log log, const Log& tail) {
    log.insert(log.end(), tail.begin(), tail.end());
    return log;
}

// After a Configure that returned 0: the adapter's fresh record, as the search did.
Log freshRecordLog() {
    // The size again counts kRecords, so this fits runs that script no other records for after the
    // change. No Discover entry comes first: the fresh record is read from the session that is
    // still open.
    const std::string filter = " <MACUAA>0004001a2b3c</MACUAA>";
    return {"Enumerate 0" + filter, "Enumerate " + neededOfRecords() + filter};
}

TEST(CliConfigure, ConfiguresExactlyTheRecordFound) {
    struct ConfigureCase {
        Args options;         // after configure --local off
        std::size_t record;   // index in kRecords
        const char* parameters;
    };
    const ConfigureCase cases[] = {
        {{"--mac", "0004001a2b3c", "--address", "10.231.1.61"}, 1,
         "<IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS>"},
        {{"--mac", "00:04:00:1A:2B:3C", "--dhcp"}, 1, "<IPADDRSOURCE>1</IPADDRSOURCE>"},
        {{"--mac", "0004001a2b3c", "--port", "2", "--dhcp"}, 2, "<IPADDRSOURCE>1</IPADDRSOURCE>"},
        {{"--port", "1", "--mac", "0004001a2b3c", "--params", "<IPNETMASK>255.0.0.0</IPNETMASK>"}, 1,
         "<IPNETMASK>255.0.0.0</IPNETMASK>"},
    };
    for (const ConfigureCase& c : cases) {
        SCOPED_TRACE(joined(c.options));
        ScriptedPlatform platform;
        platform.script.records = kRecords;
        Args args = {"configure", "--local", "off", "--remote", "10.1.2.0/24"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(platform.script.log,
                  withTail(withTail(searchLog(), {kConfiguringLine,
                                                  "Configure " + kRecords[c.record] + " | " + c.parameters,
                                                  "line cleared"}),
                           withTail(freshRecordLog(), {"Uninitialize"})));
        EXPECT_NE(result.out.find(std::string(" with ") + c.parameters + "\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Configured: adapter 0004001a2b3c answers again"), std::string::npos) << result.out;
    }
}

TEST(CliConfigure, SaysWhatItDoesBeforeTheLongCall) {
    ScriptedPlatform platform;
    platform.script.records = kRecords;
    const ProgramRun result =
        runProgram(platform, {"configure", "--local", "off", "--remote", "10.1.2.0/24", "--mac", "0004001a2b3c", "--port", "2", "--dhcp"});
    EXPECT_EQ(result.status, 0);
    std::istringstream lines(result.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // A Configure that answers at once has no wait to announce: the line that the change is under
    // way comes only once it has run past the time a refusal takes.
    ASSERT_EQ(rows.size(), 3u) << result.out;
    EXPECT_EQ(rows[0], "Configuring adapter 0004001a2b3c port 2 at 10.231.1.12 with <IPADDRSOURCE>1</IPADDRSOURCE>");
    EXPECT_EQ(rows[1], "Configured: adapter 0004001a2b3c answers again with its new settings.");
    EXPECT_EQ(rows[2], "It now has address 10.231.1.12, netmask (none), gateway (none).");
}

TEST(CliConfigure, PrintsTheSettingsOfTheFreshRecord) {
    const std::string fresh1 =
        "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA><IPADDRESS>10.231.1.77</IPADDRESS>"
        "<IPNETMASK>255.255.255.0</IPNETMASK><IPGATEWAY>10.231.1.254</IPGATEWAY>";
    const std::string fresh2 =
        "<ADAPTERPORT>2</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA><IPADDRESS>10.231.1.78</IPADDRESS>"
        "<IPNETMASK>255.255.0.0</IPNETMASK>";
    const std::string other = "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>000400a112c3</MACUAA><IPADDRESS>10.231.1.9</IPADDRESS>";
    struct FreshCase {
        Args options;
        std::vector<std::string> fresh;
        const char* line;  // the last line of standard output
    };
    // The fresh record must match both the MAC address and the port of the record configured. In
    // the first row other is passed over and fresh1 taken, as the search had chosen port 1. In the
    // second, fresh1 has the right MAC address but the wrong port, so fresh2 is used and its
    // missing gateway prints as (none). In the third only port 1 is offered after a change of port
    // 2, and it is not shown in its place.
    const FreshCase cases[] = {
        // DHCP: the address the adapter took is only known from its fresh record.
        {{"--dhcp"}, {other, fresh1, fresh2},
         "It now has address 10.231.1.77, netmask 255.255.255.0, gateway 10.231.1.254."},
        {{"--port", "2", "--address", "10.231.1.78"}, {fresh1, fresh2},
         "It now has address 10.231.1.78, netmask 255.255.0.0, gateway (none)."},
        {{"--port", "2", "--dhcp"}, {fresh1, other}, "The plug-in holds no fresh record of it to show its settings."},
        {{"--dhcp"}, {other}, "The plug-in holds no fresh record of it to show its settings."},
    };
    for (const FreshCase& c : cases) {
        SCOPED_TRACE(joined(c.options));
        ScriptedPlatform platform;
        platform.script.records = kRecords;
        platform.script.recordsAfterConfigure = c.fresh;
        Args args = {"configure", "--local", "off", "--remote", "10.1.2.0/24", "--mac", "0004001a2b3c"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        // A missing fresh record does not turn a change that succeeded into a failure: the status
        // stays 0 and standard error empty.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        const std::string last = c.line + std::string("\n");
        // With a shorter output the subtraction below would wrap around and substr would throw
        // instead of showing the output.
        ASSERT_GE(result.out.size(), last.size()) << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - last.size()), last) << result.out;
        ASSERT_GE(platform.script.log.size(), 2u);
        // rfind with position 0 can match at the start alone, so this is a prefix test. Reading
        // the fresh record is the last call before the session ends.
        EXPECT_EQ(platform.script.log[platform.script.log.size() - 2].rfind("Enumerate ", 0), 0u);
        EXPECT_EQ(platform.script.log.back(), "Uninitialize");
    }
}

// Error 1167 can come from either side of the change, and the program tells them apart by how long
// Configure took. Up to 10000 ms plus the discovery time-out it says that nothing was sent; above
// that, that the adapter may have taken the settings.
TEST(CliConfigure, Tells1167AfterTheChangeFromOneBeforeIt) {
    struct TimingCase {
        Args search;               // the discovery options
        std::uint64_t configureMs; // how long Configure takes
        bool afterTheChange;
    };
    const Args remote = {"--local", "off", "--remote", "10.1.2.0/24"};
    auto with = [&](std::initializer_list<const char*> more) {
        Args args = remote;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The limits are 10000 + 2000 = 12000 ms without --timeout, where 12000 still counts as before
    // the change and 12001 as after it, 40000 with --timeout 30000, and 10500 with --timeout 500.
    // A limit fixed at 12000 would fail the rows with 35000 and 10501, one from each side.
    const TimingCase cases[] = {
        // Before sending: the in-use test and one search of the discovery time-out (2 s unless
        // a TIMEOUT changed it). After: 10 s of waiting before the first search at least.
        {remote, 400, false},
        {remote, 12000, false},
        {remote, 12001, true},
        {remote, 170000, true},
        {with({"--timeout", "30000"}), 35000, false},
        {with({"--timeout", "30000"}), 40001, true},
        {with({"--timeout", "500"}), 10400, false},
        {with({"--timeout", "500"}), 10501, true},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(joined(c.search) + " " + std::to_string(c.configureMs));
        ScriptedPlatform platform;
        platform.script.records = kRecords;
        platform.script.configureCode = 1167;
        platform.script.configureMilliseconds = c.configureMs;
        Args args = {"configure", "--mac", "00:04:00:1a:2b:3c", "--dhcp"};
        args.insert(args.end(), c.search.begin(), c.search.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 1);
        // No system text is scripted for 1167, so the first line ends right after the code. The
        // second "cvnt: " starts the explanation.
        EXPECT_EQ(result.err.rfind("cvnt: Configure failed with error 1167\ncvnt: ", 0), 0u) << result.err;
        if (c.afterTheChange) {
            EXPECT_NE(result.err.find("did not answer with its new settings within the plug-in's wait"),
                      std::string::npos) << result.err;
            EXPECT_NE(result.err.find("it may have taken them"), std::string::npos) << result.err;
            // The MAC address was typed with colons, yet the suggested command shows it in the
            // plain form the records have.
            EXPECT_NE(result.err.find("'cvnt list MACUAA=0004001a2b3c'"), std::string::npos) << result.err;
        } else {
            EXPECT_NE(result.err.find("did not find the adapter before the change; nothing was sent"),
                      std::string::npos) << result.err;
        }
        EXPECT_EQ(result.out.find("Configured:"), std::string::npos) << result.out;
    }
}

TEST(CliConfigure, FindsNoRecordAndConfiguresNothing) {
    struct MissingCase {
        std::vector<std::string> records;
        Args options;
        const char* message;
    };
    // The first MAC address differs from the recorded one in its last digit alone, and in the
    // second row nothing answered at all. In the third the adapter is found but not the port, so
    // the message lists the ports its records do name, and the change is not redirected to one of
    // them.
    const MissingCase cases[] = {
        {kRecords, {"--mac", "0004001a2b3d", "--dhcp"},
         "cvnt: no adapter with MAC address 0004001a2b3d answered the search; nothing was configured\n"},
        {{}, {"--mac", "0004001a2b3c", "--address", "10.231.1.61"},
         "cvnt: no adapter with MAC address 0004001a2b3c answered the search; nothing was configured\n"},
        {kRecords, {"--mac", "0004001a2b3c", "--port", "3", "--dhcp"},
         "cvnt: adapter 0004001a2b3c has no port 3 (its records name 1, 2); nothing was configured\n"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(joined(c.options));
        ScriptedPlatform platform;
        platform.script.records = c.records;
        Args args = {"configure", "--local", "off", "--remote", "10.1.2.0/24"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.message);
        ASSERT_GE(platform.script.log.size(), 2u);
        EXPECT_EQ(platform.script.log.back(), "Uninitialize");
        // Matches the call whatever its arguments are. The entry "line configuring" begins
        // differently and would not be caught by this.
        for (const std::string& entry : platform.script.log) {
            EXPECT_NE(entry.rfind("Configure", 0), 0u) << entry;
        }
    }
}

TEST(CliConfigure, ReportsTheResultWithTheSystemTextAndWhatItMeans) {
    struct ResultCase {
        std::uint32_t code;
        const char* meaning;  // a part of the explanation line; null: none for this code
    };
    const ResultCase cases[] = {
        {487, "or the new address is the network or the broadcast address of its subnet"},
        {1227, "answered an ICMP echo request (ping) from this computer"},
        {1167, "did not find the adapter before the change; nothing was sent"},
        {1325, "the adapter refused the change"},
        {1117, "the adapter reported that the change failed"},
        {1460, "did not reply"},
        {31, nullptr},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptedPlatform platform;
        platform.script.records = kRecords;
        platform.script.configureCode = c.code;
        platform.systemTexts[c.code] = "text of " + std::to_string(c.code) + "\r\n";
        const ProgramRun result =
            runProgram(platform, {"configure", "--local", "off", "--remote", "10.1.2.0/24", "--mac", "0004001a2b3c", "--address", "10.231.1.61"});
        EXPECT_EQ(result.status, 1);
        const std::string first =
            "cvnt: Configure failed with error " + std::to_string(c.code) + ": text of " + std::to_string(c.code) + "\n";
        EXPECT_EQ(result.err.rfind(first, 0), 0u) << result.err;
        if (c.meaning == nullptr) {
            EXPECT_EQ(result.err, first);
        } else {
            const std::string rest = result.err.substr(std::min(first.size(), result.err.size()));
            EXPECT_EQ(rest.rfind("cvnt: ", 0), 0u) << rest;
            EXPECT_NE(rest.find(c.meaning), std::string::npos) << rest;
            EXPECT_EQ(rest.find('\n'), rest.size() - 1) << rest;  // one line
        }
        EXPECT_EQ(result.out.find("Configured:"), std::string::npos) << result.out;
        EXPECT_EQ(platform.script.log,
                  withTail(searchLog(), {kConfiguringLine,
                                         "Configure " + kRecords[1] +
                                             " | <IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS>",
                                         "line cleared", "Uninitialize"}));
    }
}

TEST(CliConfigure, AFailedSearchStopsBeforeConfigure) {
    ScriptedPlatform platform;
    platform.script.records = kRecords;
    platform.script.discoverCode = 87;
    const ProgramRun result = runProgram(platform, {"configure", "--local", "off", "--remote", "10.1.2.0/24", "--mac", "0004001a2b3c", "--dhcp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "cvnt: Discover failed with error 87\n");
    EXPECT_EQ(platform.script.log, (Log{kLoad, "Initialize", kFindingLine,
                                        kDiscoverSubnet, "line cleared", "Uninitialize"}));
}

TEST(CliResolve, PrintsTheAddressOrSaysTheNameDoesNotResolve) {
    struct ResolveCase {
        const char* name;
        std::string resolved;
        std::uint32_t code;
        int status;
        const char* out;
        const char* err;
        Log log;
    };
    const ResolveCase cases[] = {
        // The size is asked for first, then the buffer of that size is filled.
        {"127.0.0.1", "127.0.0.1", 0, 0, "127.0.0.1\n", "",
         {kLoad, "Initialize", "ResolveHostName 127.0.0.1 0", "ResolveHostName 127.0.0.1 10", "Uninitialize"}},
        {"printer7.invalid", "", 0, 1, "", "cvnt: printer7.invalid does not resolve\n",
         {kLoad, "Initialize", "ResolveHostName printer7.invalid 0", "ResolveHostName printer7.invalid 1",
          "Uninitialize"}},
        {"printer7.invalid", "", 87, 1, "", "cvnt: ResolveHostName failed with error 87: text of 87\n",
         {kLoad, "Initialize", "ResolveHostName printer7.invalid 0", "Uninitialize"}},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.err);
        ScriptedPlatform platform;
        platform.script.resolved = c.resolved;
        platform.script.resolveCode = c.code;
        platform.systemTexts[87] = "text of 87";
        const ProgramRun result = runProgram(platform, {"resolve", c.name});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(platform.script.log, c.log);
    }
}

TEST(CliRegister, PassesTheTextAndReportsTheResult) {
    const std::string remote = "<RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>";
    struct RegisterCase {
        Args args;
        std::uint32_t code;
        const char* meaning;  // a part of the explanation line; "" for none
        std::string passed;
    };
    const RegisterCase cases[] = {
        {{"register", "--remote", "10.20.0.0/16"}, 0, "", remote},
        {{"register", "--remote", "10.20.0.0/16"}, 126, "cvntpcmc.dll is not beside the plug-in", remote},
        {{"register", "--remote", "10.20.0.0/16"}, 5, "run cvnt register in an elevated prompt", remote},
        {{"register", "--params", "<LocalSubnets>1</LocalSubnets>"}, 87, "no non-empty RemoteSubnets value",
         "<LocalSubnets>1</LocalSubnets>"},
        {{"register", "--remote", "10.20.0.0/16"}, 1450, "", remote},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptedPlatform platform;
        platform.script.registerCode = c.code;
        const ProgramRun result = runProgram(platform, c.args);
        // Checked ahead of the split into success and failure: the session is opened and closed in
        // the same way for both.
        EXPECT_EQ(platform.script.log, (Log{kLoad, "Initialize", "RegisterRemoteSubnets " + c.passed, "Uninitialize"}));
        if (c.code == 0) {
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out.rfind("Registered: ", 0), 0u) << result.out;
            // The report shows LocalSubnets 1 in front of the text, although that element was not
            // in what was passed.
            EXPECT_NE(result.out.find("<LocalSubnets>1</LocalSubnets>" + c.passed), std::string::npos) << result.out;
            continue;
        }
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const std::string first = "cvnt: RegisterRemoteSubnets failed with error " + std::to_string(c.code) + "\n";
        EXPECT_EQ(result.err.rfind(first, 0), 0u) << result.err;
        if (*c.meaning == '\0') {
            EXPECT_EQ(result.err, first);
        } else {
            EXPECT_NE(result.err.find(c.meaning, first.size()), std::string::npos) << result.err;
        }
    }
}

TEST(CliRegister, ShowsAndClearsTheStoredSearchWithoutInitializing) {
    const std::string key = "Software\\Corvane Tools\\Pcm\\Shared\\Nlt3\\Settings\\Ncf";
    const std::string where = "HKEY_LOCAL_MACHINE\\" + key + " (value Search)";
    const std::string stored = "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>";
    struct StoredCase {
        const char* name;
        Args args;
        bool storedBefore;
        std::uint32_t registryCode;
        std::uint32_t valueType;
        int status;
        std::string out;
        std::string err;  // a part of it; "" for none at all
        bool storedAfter;
    };
    // Type 1 is shown as text; type 4 is refused with error 13 although the registry access itself
    // returned 0. A missing value is no error: both commands say so and end with status 0. A
    // removal that is refused leaves the value stored.
    const StoredCase cases[] = {
        {"show", {"register", "--show"}, true, 0, 1, 0,
         "The service's stored search, " + where + ":\n" + stored + "\n", "", true},
        {"show nothing", {"register", "--show"}, false, 0, 1, 0,
         "No search is stored for the service: " + where + " does not exist.\n", "", false},
        {"show not text", {"register", "--show"}, true, 0, 4, 1, "",
         "cvnt: Reading " + where + " failed with error 13: text of 13\n", true},
        {"show refused", {"register", "--show"}, true, 5, 1, 1, "", "failed with error 5", true},
        {"clear", {"register", "--clear"}, true, 0, 1, 0, "Removed the service's stored search, " + where + ".\n", "",
         false},
        {"clear nothing", {"register", "--clear"}, false, 0, 1, 0,
         "No search was stored for the service (" + where + "); nothing to remove.\n", "", false},
        {"clear without rights", {"register", "--clear"}, true, 5, 1, 1, "",
         "cvnt: Removing " + where + " failed with error 5: text of 5\n"
         "cvnt: removing the stored search needs an administrator: run cvnt from an elevated prompt\n",
         true},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        platform.registryCode = c.registryCode;
        platform.machineValueType = c.valueType;
        platform.systemTexts = {{5, "text of 5"}, {13, "text of 13"}};
        if (c.storedBefore) platform.machineValues[{key, "Search"}] = stored;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        }
        EXPECT_EQ(platform.machineValues.count({key, "Search"}), c.storedAfter ? 1u : 0u);
        // The plug-in is loaded for its file name only: no session, no export called.
        const std::string access = std::string(c.args[1] == "--show" ? "read" : "delete") + " HKLM\\" + key + " Search";
        // There is one registry access in each row: --clear deletes straight away and does not
        // look first whether the value exists.
        EXPECT_EQ(platform.script.log, (Log{kLoad, "storedSearchKey", access}));
    }
}

// --dry-run finds the adapter and shows the call Configure would get, and makes none.
TEST(CliConfigure, DryRunShowsTheCallAndMakesNone) {
    ScriptedPlatform platform;
    platform.script.records = kRecords;
    const ProgramRun result = runProgram(platform, {"configure", "--local", "off", "--remote", "10.1.2.0/24", "--mac",
                                                    "0004001a2b3c", "--port", "2", "--address", "10.231.1.61", "--dry-run"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "Found adapter 0004001a2b3c port 2 at 10.231.1.12. Configure would be called with its record\n  " +
                  kRecords[2] + "\nand the settings\n  <IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS>\n"
                  "Nothing was sent (--dry-run).\n");
    EXPECT_EQ(platform.script.log, withTail(searchLog(), {"Uninitialize"}));
}

// The code points of `text` as bytes when every one is below 256 (the names and texts that
// configure writes are ASCII); false, `bytes` then unspecified, otherwise.
bool toLatin1(const std::u32string& text, std::string& bytes) {
    bytes.clear();
    for (const char32_t c : text) {
        if (c > 0xFF) return false;
        bytes += static_cast<char>(static_cast<unsigned char>(c));
    }
    return true;
}

// The value of member `name` of a JSON object; null when it has none.
const JsonValue* member(const JsonValue& object, const char* name) {
    for (std::size_t at = 0; at < object.names.size(); ++at) {
        std::string bytes;
        if (toLatin1(object.names[at], bytes) && bytes == name) return &object.items[at];
    }
    return nullptr;
}

std::string text(const JsonValue* value) {
    std::string bytes;
    if (value == nullptr || value->kind != JsonValue::Kind::String || !toLatin1(value->string, bytes)) {
        return "(not a string)";
    }
    return bytes;
}

// --json: one object on standard output, whatever the outcome, the messages of a failure still
// on standard error.
TEST(CliConfigure, JsonPrintsTheResultAsOneObject) {
    const std::string fresh = "<ADAPTERPORT>1</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA><IPADDRESS>10.231.1.61</IPADDRESS>";
    struct JsonCase {
        const char* name;
        Args options;
        std::uint32_t configureCode;
        std::uint64_t configureMilliseconds;
        int status;
        const char* state;
        const char* code;          // the number's text, or null for a JSON null
        const char* textPart;      // a part of "text"
        std::string record;        // its MACUAA and IPADDRESS, "" for a null record
        bool configureCalled;
    };
    const JsonCase cases[] = {
        {"configured", {"--mac", "0004001a2b3c", "--address", "10.231.1.61"}, 0, 0, 0, "configured", "0",
         "answers again with its new settings", "0004001a2b3c 10.231.1.61", true},
        {"dry run", {"--mac", "0004001a2b3c", "--dhcp", "--dry-run"}, 0, 0, 0, "dry-run", nullptr, "nothing was sent",
         "0004001a2b3c 10.231.1.12", false},
        {"not found", {"--mac", "0004001a2b3d", "--dhcp"}, 0, 0, 1, "not-found", nullptr,
         "no adapter with MAC address 0004001a2b3d answered the search", "", false},
        {"in use", {"--mac", "0004001a2b3c", "--address", "10.231.1.61"}, 1227, 0, 1, "failed", "1227",
         "Configure failed with error 1227: text of 1227; the new address answered an ICMP echo request",
         "0004001a2b3c 10.231.1.61", true},
        {"lost", {"--mac", "0004001a2b3c", "--address", "10.231.1.61"}, 1167, 150000, 1, "failed", "1167",
         "did not answer with its new settings", "0004001a2b3c 10.231.1.61", true},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        platform.script.records = kRecords;
        platform.script.recordsAfterConfigure = {fresh};
        platform.script.configureCode = c.configureCode;
        platform.script.configureMilliseconds = c.configureMilliseconds;
        platform.systemTexts[1227] = "text of 1227\r\n";
        Args args = {"configure", "--json", "--local", "off", "--remote", "10.1.2.0/24"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
        JsonValue object;
        std::string error;
        ASSERT_TRUE(JsonReader::parse(result.out, object, error)) << error << ": " << result.out;
        ASSERT_EQ(object.kind, JsonValue::Kind::Object);
        EXPECT_EQ(text(member(object, "status")), c.state);
        const JsonValue* code = member(object, "code");
        ASSERT_NE(code, nullptr);
        if (c.code == nullptr) {
            EXPECT_EQ(code->kind, JsonValue::Kind::Null);
        } else {
            EXPECT_EQ(code->kind, JsonValue::Kind::Number);
            EXPECT_EQ(code->number, c.code);
        }
        EXPECT_NE(text(member(object, "text")).find(c.textPart), std::string::npos) << result.out;
        EXPECT_EQ(text(member(object, "mac")), c.options[1] == std::string("0004001a2b3d") ? "0004001a2b3d"
                                                                                           : "0004001a2b3c");
        const JsonValue* record = member(object, "record");
        ASSERT_NE(record, nullptr);
        if (c.record.empty()) {
            EXPECT_EQ(record->kind, JsonValue::Kind::Null);
        } else {
            ASSERT_EQ(record->kind, JsonValue::Kind::Object);
            EXPECT_EQ(text(member(*record, "MACUAA")) + " " + text(member(*record, "IPADDRESS")), c.record);
        }
        const bool called = std::any_of(platform.script.log.begin(), platform.script.log.end(),
                                        [](const std::string& entry) { return entry.rfind("Configure ", 0) == 0; });
        EXPECT_EQ(called, c.configureCalled);
        // A failure is still told on standard error; a success says nothing there.
        EXPECT_EQ(result.err.empty(), c.status == 0) << result.err;
    }
}

// --add and --remove change one target of the stored search and store the rest as it was.
TEST(CliRegister, AddsOrRemovesOneTargetOfTheStoredSearch) {
    const std::string key = "Software\\Corvane Tools\\Pcm\\Shared\\Nlt3\\Settings\\Ncf";
    const std::string stored = "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.20.0.0:255.255.0.0;192.168.7.15:"
                               "255.255.255.255;</RemoteSubnets><TIMEOUT>3000</TIMEOUT>";
    struct ChangeCase {
        const char* name;
        Args args;
        bool storedBefore;
        std::uint32_t registryCode;
        int status;
        std::string passed;   // the text RegisterRemoteSubnets is given; "" when it is not called
        const char* message;  // a part of standard output (status 0) or of standard error
    };
    const ChangeCase cases[] = {
        {"add", {"register", "--add", "10.30.1.0/24"}, true, 0, 0,
         "<RemoteSubnets>10.20.0.0:255.255.0.0;192.168.7.15:255.255.255.255;10.30.1.0:255.255.255.0;</RemoteSubnets>"
         "<TIMEOUT>3000</TIMEOUT>",
         "Added 10.30.1.0:255.255.255.0 to the service's stored search"},
        {"add to nothing", {"register", "--add", "10.30.1.0/24"}, false, 0, 0,
         "<RemoteSubnets>10.30.1.0:255.255.255.0;</RemoteSubnets>", "Added 10.30.1.0:255.255.255.0"},
        {"add a name", {"register", "--add", "printserver7"}, true, 0, 0,
         "<RemoteSubnets>10.20.0.0:255.255.0.0;192.168.7.15:255.255.255.255;172.31.228.11:255.255.255.255;"
         "</RemoteSubnets><TIMEOUT>3000</TIMEOUT>",
         "Added 172.31.228.11:255.255.255.255"},
        {"add one it holds", {"register", "--add", "10.20.9.9/16"}, true, 0, 0, "",
         "The service's stored search already holds 10.20.9.9:255.255.0.0; nothing was changed.\n"},
        {"remove", {"register", "--remove", "10.20.0.0/16"}, true, 0, 0,
         "<RemoteSubnets>192.168.7.15:255.255.255.255;</RemoteSubnets><TIMEOUT>3000</TIMEOUT>",
         "Removed 10.20.0.0:255.255.0.0 from the service's stored search"},
        {"remove one it lacks", {"register", "--remove", "10.21.0.0/16"}, true, 0, 1, "",
         "cvnt: the service's stored search holds no entry for 10.21.0.0:255.255.0.0; nothing was changed\n"},
        {"remove from nothing", {"register", "--remove", "10.20.0.0/16"}, false, 0, 1, "",
         "no search is stored for the service"},
        {"remove without reading", {"register", "--remove", "10.20.0.0/16"}, true, 5, 1, "", "failed with error 5"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        platform.registryCode = c.registryCode;
        platform.script.addresses = {{"printserver7", "172.31.228.11"}};
        if (c.storedBefore) platform.machineValues[{key, "Search"}] = stored;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE((c.status == 0 ? result.out : result.err).find(c.message), std::string::npos)
            << result.out << result.err;
        Log registered;
        for (const std::string& entry : platform.script.log) {
            if (entry.rfind("RegisterRemoteSubnets ", 0) == 0) registered.push_back(entry);
        }
        EXPECT_EQ(registered, c.passed.empty() ? Log{} : Log{"RegisterRemoteSubnets " + c.passed});
        EXPECT_NE(std::find(platform.script.log.begin(), platform.script.log.end(), "read HKLM\\" + key + " Search"),
                  platform.script.log.end());
        EXPECT_EQ(platform.script.log.back(), "Uninitialize");
    }
    // The last target cannot go: the plug-in stores no search without one.
    ScriptedPlatform last;
    last.machineValues[{key, "Search"}] = "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>";
    const ProgramRun result = runProgram(last, {"register", "--remove", "10.20.0.0/16"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("would leave the stored search without a subnet or host"), std::string::npos) << result.err;
    for (const std::string& entry : last.script.log) EXPECT_EQ(entry.rfind("RegisterRemoteSubnets", 0), std::string::npos);
}

// register --targets hands the file's subnets and ranges over in one text.
TEST(CliRegister, StoresTheTargetsOfAFile) {
    ScriptedPlatform platform;
    platform.files["site.txt"] = "10.20.0.0/16\nsweep 10.30.1.10-20\nexclude 10.30.1.15\n";
    const ProgramRun result = runProgram(platform, {"register", "--targets", "site.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(platform.script.log,
              (Log{"read site.txt", kLoad, "Initialize",
                   "RegisterRemoteSubnets <RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>"
                   "<SWEEP>10.30.1.10-10.30.1.20;!10.30.1.15;</SWEEP>",
                   "Uninitialize"}));
}

TEST(CliChangeCommands, BadUsageExitsWithTwoBeforeLoadingAnything) {
    // Status 2 is for a wrong command line, 1 for a command that ran and failed. The rows are: no
    // --mac, --dhcp together with --address, an address of three parts, resolve without a name,
    // and register without an option.
    const Args cases[] = {
        {"configure", "--dhcp"},
        {"configure", "--mac", "0004001a2b3c", "--dhcp", "--address", "10.1.1.1"},
        {"configure", "--mac", "0004001a2b3c", "--address", "10.1.1"},
        {"resolve"},
        {"register"},
    };
    for (const Args& args : cases) {
        SCOPED_TRACE(joined(args));
        ScriptedPlatform platform;
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("\nusage: cvnt " + args[0] + " "), std::string::npos) << result.err;
        EXPECT_TRUE(platform.script.log.empty());
    }
}

}  // namespace
