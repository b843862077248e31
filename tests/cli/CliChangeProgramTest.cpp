// configure, resolve and register run against the scripted plug-in: the calls in order, what
// they are given, and what the program prints for each result.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CommandLineCases.h"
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

std::string neededOfRecords() {
    std::size_t needed = 0;
    for (const std::string& record : kRecords) needed += record.size() + 1;
    return std::to_string(needed);
}

// The Discover of --local off: 16 passes at a time unless --parallel says otherwise.
const std::string kDiscoverLocalOff = "Discover <LocalSubnets>0</LocalSubnets><PARALLEL>16</PARALLEL>";

const char* const kLoad = "load C:\\cvnt\\cvntncf.dll";

// The calls up to the search's Enumerate for adapter 0004001a2b3c, searching with --local off.
Log searchLog() {
    const std::string filter = " <MACUAA>0004001a2b3c</MACUAA>";
    return {kLoad, "Initialize", "line discovering", kDiscoverLocalOff, "line cleared",
            "Enumerate 0" + filter, "Enumerate " + neededOfRecords() + filter};
}

Log withTail(Log log, const Log& tail) {
    log.insert(log.end(), tail.begin(), tail.end());
    return log;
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
        Args args = {"configure", "--local", "off"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(platform.script.log,
                  withTail(searchLog(), {"line configuring", "Configure " + kRecords[c.record] + " | " + c.parameters,
                                         "line cleared", "Uninitialize"}));
        EXPECT_NE(result.out.find(std::string(" with ") + c.parameters + "\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Configured: adapter 0004001a2b3c answers again"), std::string::npos) << result.out;
    }
}

TEST(CliConfigure, SaysWhatItDoesBeforeTheLongCall) {
    ScriptedPlatform platform;
    platform.script.records = kRecords;
    const ProgramRun result =
        runProgram(platform, {"configure", "--local", "off", "--mac", "0004001a2b3c", "--port", "2", "--dhcp"});
    EXPECT_EQ(result.status, 0);
    std::istringstream lines(result.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u) << result.out;
    EXPECT_EQ(rows[0], "Configuring adapter 0004001a2b3c port 2 at 10.231.1.12 with <IPADDRSOURCE>1</IPADDRSOURCE>");
    EXPECT_EQ(rows[2], "Configured: adapter 0004001a2b3c answers again with its new settings.");
}

TEST(CliConfigure, FindsNoRecordAndConfiguresNothing) {
    struct MissingCase {
        std::vector<std::string> records;
        Args options;
        const char* message;
    };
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
        Args args = {"configure", "--local", "off"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.message);
        ASSERT_GE(platform.script.log.size(), 2u);
        EXPECT_EQ(platform.script.log.back(), "Uninitialize");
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
        {487, "an address is invalid"},
        {1227, "already answers a ping"},
        {1167, "did not find the adapter again"},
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
            runProgram(platform, {"configure", "--local", "off", "--mac", "0004001a2b3c", "--address", "10.231.1.61"});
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
                  withTail(searchLog(), {"line configuring",
                                         "Configure " + kRecords[1] +
                                             " | <IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS>",
                                         "line cleared", "Uninitialize"}));
    }
}

TEST(CliConfigure, AFailedSearchStopsBeforeConfigure) {
    ScriptedPlatform platform;
    platform.script.records = kRecords;
    platform.script.discoverCode = 87;
    const ProgramRun result = runProgram(platform, {"configure", "--local", "off", "--mac", "0004001a2b3c", "--dhcp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "cvnt: Discover failed with error 87\n");
    EXPECT_EQ(platform.script.log, (Log{kLoad, "Initialize", "line discovering",
                                        kDiscoverLocalOff, "line cleared", "Uninitialize"}));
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
        EXPECT_EQ(platform.script.log, (Log{kLoad, "Initialize", "RegisterRemoteSubnets " + c.passed, "Uninitialize"}));
        if (c.code == 0) {
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out.rfind("Registered: ", 0), 0u) << result.out;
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

TEST(CliChangeCommands, BadUsageExitsWithTwoBeforeLoadingAnything) {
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
