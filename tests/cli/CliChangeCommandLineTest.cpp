// The command lines of configure, resolve and register: the texts they build for the plug-in
// and the mistakes they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandLineCases.h"
#include "Errors.h"

namespace {

// Parses complete command lines and compares the fields of the resulting Invocation, or the
// UsageError thrown, with tables of expected values. Accepted lines go through parseAccepted or
// straight through commandLine::parse; target files come from a reader that looks them up in a
// map, so none has to exist on disk. The settings of configure end in one text and the search that
// finds the adapter in another, so both are compared. The last test leaves the command line and
// works on the text of a stored search, adding, removing and counting its entries.
const char* const kOwnSubnets = "<LocalSubnets>1</LocalSubnets><PARALLEL>64</PARALLEL>";

// One accepted configure line and the four texts it must give. The last two are kept apart because
// the address options feed the first of them and the discovery options, such as --timeout or
// --remote, the second.
struct ConfigureCase {
    Args args;
    const char* mac;
    const char* port;
    const char* configuration;  // Configure's parameter text
    const char* parameters;     // the text of the Discover that finds the adapter
};

TEST(CliConfigureLine, BuildsTheSearchAndTheNewSettings) {
    // Already in the bare lower-case form, so the rows that write the MAC in other ways must come
    // out equal to it.
    const char* const M = "0004001a2b3c";
    const ConfigureCase cases[] = {
        {{"configure", "--mac", M, "--dhcp"}, M, "", "<IPADDRSOURCE>1</IPADDRSOURCE>", kOwnSubnets},
        // MAC forms: bare, paired with ":" or "-", or in groups of four joined by "."; any case;
        // kept lower-case as records hold it.
        {{"configure", "--mac", "00:04:00:1A:2B:3C", "--dhcp"}, M, "", "<IPADDRSOURCE>1</IPADDRSOURCE>", kOwnSubnets},
        {{"configure", "--mac=00-04-00-1a-2b-3c", "--dhcp"}, M, "", "<IPADDRSOURCE>1</IPADDRSOURCE>", kOwnSubnets},
        {{"configure", "--mac", "0004001A2B3C", "--dhcp"}, M, "", "<IPADDRSOURCE>1</IPADDRSOURCE>", kOwnSubnets},
        {{"configure", "--mac", "0004.001A.2b3c", "--dhcp"}, M, "", "<IPADDRSOURCE>1</IPADDRSOURCE>", kOwnSubnets},
        // Static: IPADDRSOURCE 0 first, then the settings given, always in the same order.
        {{"configure", "--mac", M, "--address", "10.231.1.61"}, M, "",
         "<IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS>", kOwnSubnets},
        {{"configure", "--gateway", "10.231.1.1", "--mask", "255.255.0.0", "--address", "10.231.1.61", "--mac", M}, M,
         "",
         "<IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS><IPNETMASK>255.255.0.0</IPNETMASK>"
         "<IPGATEWAY>10.231.1.1</IPGATEWAY>",
         kOwnSubnets},
        // Written without leading zeros (the plug-in would take 010 as a different text); a
        // prefix length becomes a dotted mask.
        {{"configure", "--mac", M, "--address", "010.231.001.061", "--mask", "24"}, M, "",
         "<IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS><IPNETMASK>255.255.255.0</IPNETMASK>",
         kOwnSubnets},
        // A mask or a gateway alone keeps the adapter's address.
        {{"configure", "--mac", M, "--mask", "255.255.255.128"}, M, "",
         "<IPADDRSOURCE>0</IPADDRSOURCE><IPNETMASK>255.255.255.128</IPNETMASK>", kOwnSubnets},
        {{"configure", "--mac", M, "--gateway=10.231.1.254"}, M, "",
         "<IPADDRSOURCE>0</IPADDRSOURCE><IPGATEWAY>10.231.1.254</IPGATEWAY>", kOwnSubnets},
        {{"configure", "--mac", M, "--mask", "31"}, M, "",
         "<IPADDRSOURCE>0</IPADDRSOURCE><IPNETMASK>255.255.255.254</IPNETMASK>", kOwnSubnets},
        // --params is Configure's text here, passed as it is.
        {{"configure", "--mac", M, "--params", "<IPADDRESS>010.0.0.5</IPADDRESS>"}, M, "",
         "<IPADDRESS>010.0.0.5</IPADDRESS>", kOwnSubnets},
        {{"configure", "--mac", M, "--params", ""}, M, "", "", kOwnSubnets},
        {{"configure", "--mac", M, "--port", "2", "--dhcp"}, M, "2", "<IPADDRSOURCE>1</IPADDRSOURCE>", kOwnSubnets},
        {{"configure", "--mac", M, "--port=A", "--dhcp"}, M, "A", "<IPADDRSOURCE>1</IPADDRSOURCE>", kOwnSubnets},
        // The discovery options choose the search that finds the adapter.
        {{"configure", "--timeout", "500", "--local", "off", "--remote", "10.231.1.0:255.255.255.0", "--mac", M,
          "--address", "10.231.1.61"},
         M, "", "<IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS>",
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.231.1.0:255.255.255.0;</RemoteSubnets><TIMEOUT>500</TIMEOUT>"
         "<PARALLEL>64</PARALLEL>"},
        {{"configure", "--parallel", "1", "--mac", M, "--dhcp"}, M, "", "<IPADDRSOURCE>1</IPADDRSOURCE>",
         "<LocalSubnets>1</LocalSubnets>"},
        {{"configure", "--unicast", "--remote", "10.9.8.7", "--mac", M, "--dhcp"}, M, "",
         "<IPADDRSOURCE>1</IPADDRSOURCE>",
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.9.8.7:255.255.255.255;</RemoteSubnets><UNICAST>1</UNICAST>"
         "<PARALLEL>64</PARALLEL>"},
    };
    for (const ConfigureCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const std::optional<Invocation> invocation = parseAccepted(c.args);
        // A refused line yields no invocation; the loop goes on so that the other rows are still
        // compared.
        if (!invocation) continue;
        ASSERT_NE(invocation->command, nullptr);
        EXPECT_STREQ(invocation->command->name, "configure");
        EXPECT_EQ(invocation->mac, c.mac);
        EXPECT_EQ(invocation->port, c.port);
        // Compared as a whole text, so the order of the elements counts as well as their values.
        EXPECT_EQ(invocation->configuration, c.configuration);
        EXPECT_EQ(invocation->parameters, c.parameters);
    }
}

// For register and resolve, which fill different fields: the one that does not belong to the
// command is expected empty. The command has a field of its own because an option such as --dll
// may stand before it in args.
struct TextCase {
    Args args;
    const char* command;
    const char* registration;
    const char* hostName;
};

// register takes targets as discover does, within the plug-in's bounds on a stored search.
TEST(CliRegisterLine, TakesTargetsFilesAndOneTargetToAddOrRemove) {
    // The file contents by name. A sweep written as a subnet is counted without its two ends, one
    // written as a range with them: large.txt holds 65,534 + 6 = 65,540 hosts, too many, and
    // sixteen.txt 65,536, just allowed.
    const std::map<std::string, std::string> files = {
        {"site.txt", "10.20.0.0/16\nsweep 10.30.1.0/24\nexclude 10.30.1.1\n192.168.7.15\n"},
        {"sweeps.txt", "sweep 10.30.1.0/24\n"},
        {"large.txt", "10.20.0.0/16\nsweep 10.30.0.0/16\nsweep 10.31.0.0/29\n"},
        {"sixteen.txt", "10.20.0.0/16\nsweep 10.30.0.0-10.30.255.255\n"},
    };
    // Refers to the map above, which therefore has to outlive it. A path that is not in the map
    // makes at() throw std::out_of_range instead of passing for an empty file.
    const commandLine::FileReader readFile = [&](const std::string& path) { return files.at(path); };
    struct RegisterCase {
        Args args;
        RegisterAction action;
        // Whole elements for Store, but a bare ADDR:MASK; entry for Add and Remove, which change a
        // search stored earlier.
        const char* registration;
    };
    const RegisterCase cases[] = {
        {{"register", "--targets", "site.txt"}, RegisterAction::Store,
         "<RemoteSubnets>10.20.0.0:255.255.0.0;192.168.7.15:255.255.255.255;</RemoteSubnets>"
         "<SWEEP>10.30.1.0/24;!10.30.1.1;</SWEEP>"},
        {{"register", "--remote", "10.9.0.0/16", "--targets=sweeps.txt"}, RegisterAction::Store,
         "<RemoteSubnets>10.9.0.0:255.255.0.0;</RemoteSubnets><SWEEP>10.30.1.0/24;</SWEEP>"},
        // 65,536 hosts, a whole /16 with both ends, is what the plug-in stores at most.
        {{"register", "--targets", "sixteen.txt"}, RegisterAction::Store,
         "<RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets><SWEEP>10.30.0.0-10.30.255.255;</SWEEP>"},
        {{"register", "--add", "10.20.9.7/24"}, RegisterAction::Add, "10.20.9.7:255.255.255.0;"},
        {{"register", "--add=192.168.007.015"}, RegisterAction::Add, "192.168.7.15:255.255.255.255;"},
        {{"register", "--remove", "10.20.0.0:255.255.0.0"}, RegisterAction::Remove, "10.20.0.0:255.255.0.0;"},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // Caught inside the loop so that a refused row is reported with its message and the next
        // rows still run.
        try {
            const Invocation invocation = commandLine::parse(c.args, readFile);
            EXPECT_EQ(invocation.registerAction, c.action);
            EXPECT_EQ(invocation.registration, c.registration);
            // The targets of these rows are addresses; a host name would wait in hostNames for its
            // address, as below.
            EXPECT_TRUE(invocation.hostNames.empty());
        } catch (const UsageError& error) {
            ADD_FAILURE() << "usage error: " << error.what();
        }
    }
    // A host name is not turned into an entry while parsing. It is kept in hostNames, and
    // changedEntry builds the entry once the name's address is handed in.
    const Invocation named = commandLine::parse({"register", "--add", "printserver7"});
    ASSERT_EQ(named.hostNames.size(), 1u);
    EXPECT_EQ(named.hostNames[0].name, "printserver7");
    // The address is a number with its first part in the highest byte: AC 1F E4 0B is 172, 31, 228
    // and 11.
    EXPECT_EQ(named.registerOptions.changedEntry({{"printserver7", 0xAC1FE40Bu}}), "172.31.228.11:255.255.255.255;");

    const std::pair<Args, const char*> errors[] = {
        {{"register", "--targets", "sweeps.txt"}, "register needs a subnet or host beside the sweep lines"},
        {{"register", "--targets", "large.txt"},
         "the sweeps hold 65540 hosts, more than 65536 (a /16), the most that the plug-in stores"},
        {{"register", "--add", "10.1.2.0/24", "--remote", "10.1.3.0/24"}, "--add, --remove, --show and --clear exclude"},
        {{"register", "--remote", "10.1.3.0/24", "--remove", "10.1.2.0/24"}, "--add, --remove, --show and --clear exclude"},
        {{"register", "--add", "10.1.2.0/24", "--remove", "10.1.2.0/24"}, "--add, --remove, --show and --clear exclude"},
        {{"register", "--add", "10.1.2.0/24", "--targets", "site.txt"}, "--add, --remove, --show and --clear exclude"},
        {{"register", "--show", "--targets", "site.txt"}, "--add, --remove, --show and --clear exclude each other"},
        {{"register", "--remote", "10.1.2.0-9"}, "--remote takes"},
        {{"register", "--add", "10.1.2.0/24", "--add", "10.1.3.0/24"}, "--add is given twice"},
        {{"register", "--add", "10.1.2.0/33"}, "--add takes ADDR/MASK, ADDR:MASK or ADDR"},
        {{"register", "--remove", "10.1.2.0-9"}, "--remove takes"},
        {{"register", "--add"}, "--add needs a value"},
        {{"register", "--params", "x", "--targets", "site.txt"}, "--params cannot be combined with --remote or --targets"},
        {{"discover", "--add", "10.1.2.0/24"}, "discover does not take --add"},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(joined(c.first));
        try {
            // Must throw: reaching the line after it means that the row was accepted, which is the
            // failure.
            commandLine::parse(c.first, readFile);
            ADD_FAILURE() << "parsed";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.second), std::string::npos) << error.what();
            ASSERT_NE(error.command(), nullptr);
            // Holds only for rows that begin with the subcommand; with an option before it, the
            // first argument would be something else.
            EXPECT_EQ(error.command()->name, c.first[0]);
        }
    }
}

// configure --dry-run and --json: what they set, beside the settings.
TEST(CliConfigureLine, TakesDryRunAndJson) {
    // Both switches stand before --address here: they must neither take the next argument as a
    // value nor alter the settings text.
    const std::optional<Invocation> both =
        parseAccepted({"configure", "--mac", "0004001a2b3c", "--dry-run", "--json", "--address", "10.231.1.61"});
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->dryRun);
    EXPECT_EQ(both->format, OutputFormat::Json);
    EXPECT_EQ(both->configuration, "<IPADDRSOURCE>0</IPADDRSOURCE><IPADDRESS>10.231.1.61</IPADDRESS>");
    // Without the two switches the defaults hold: no dry run, and the table format.
    const std::optional<Invocation> neither = parseAccepted({"configure", "--mac", "0004001a2b3c", "--dhcp"});
    ASSERT_TRUE(neither);
    EXPECT_FALSE(neither->dryRun);
    EXPECT_EQ(neither->format, OutputFormat::Table);
}

TEST(CliRegisterAndResolveLine, BuildTheirTexts) {
    // Among the register rows, --params with an empty text, --show and --clear all leave
    // registration empty, so only registerAction tells them apart. After "--" a word with a
    // leading dash is an operand and no option, hence the host name -odd-name.
    const TextCase cases[] = {
        {{"register", "--remote", "10.20.0.0/16", "--remote", "192.168.007.15"}, "register",
         "<RemoteSubnets>10.20.0.0:255.255.0.0;192.168.7.15:255.255.255.255;</RemoteSubnets>", ""},
        {{"register", "--remote=10.20.3.0:255.255.255.0"}, "register",
         "<RemoteSubnets>10.20.3.0:255.255.255.0;</RemoteSubnets>", ""},
        // --params as it is: the plug-in itself judges a text without RemoteSubnets.
        {{"register", "--params", "<LocalSubnets>1</LocalSubnets>"}, "register", "<LocalSubnets>1</LocalSubnets>", ""},
        {{"register", "--params", ""}, "register", "", ""},
        {{"register", "--show"}, "register", "", ""},
        {{"register", "--clear"}, "register", "", ""},
        {{"resolve", "127.0.0.1"}, "resolve", "", "127.0.0.1"},
        {{"--dll", "p.dll", "resolve", "localhost"}, "resolve", "", "localhost"},
        {{"resolve", "--", "-odd-name"}, "resolve", "", "-odd-name"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const std::optional<Invocation> invocation = parseAccepted(c.args);
        if (!invocation) continue;
        ASSERT_NE(invocation->command, nullptr);
        EXPECT_STREQ(invocation->command->name, c.command);
        EXPECT_EQ(invocation->registration, c.registration);
        EXPECT_EQ(invocation->hostName, c.hostName);
        // The expected action is read off the arguments themselves. Store is what a line without
        // --show and --clear carries, and the field holds it even for the resolve rows, which
        // store nothing.
        const bool show = std::find(c.args.begin(), c.args.end(), "--show") != c.args.end();
        const bool clear = std::find(c.args.begin(), c.args.end(), "--clear") != c.args.end();
        EXPECT_EQ(invocation->registerAction,
                  show ? RegisterAction::Show : clear ? RegisterAction::Clear : RegisterAction::Store);
    }
}

// One line that must be refused. args has to begin with the subcommand, because the loop compares
// args[0] with the command that the error names.
struct ErrorCase {
    Args args;
    const char* message;  // a part of the message
};

TEST(CliChangeCommandLines, RefuseBadUsage) {
    // A valid MAC, so that a row using it is refused for the mistake it is meant to show and not
    // for its MAC.
    const char* const M = "0004001a2b3c";
    const ErrorCase cases[] = {
        {{"configure"}, "configure needs --mac MACUAA"},
        {{"configure", "--dhcp"}, "configure needs --mac MACUAA"},
        {{"configure", "--mac", M}, "configure needs the new settings"},
        {{"configure", "--mac", M, "--port", "1"}, "configure needs the new settings"},
        {{"configure", "--mac", "0004001a2b3", "--dhcp"}, "--mac takes a MAC address: twelve hexadecimal digits"},
        {{"configure", "--mac", "0004001a2b3c0", "--dhcp"}, "--mac takes a MAC address: twelve hexadecimal digits"},
        {{"configure", "--mac", "0004001a2b3g", "--dhcp"}, "--mac takes a MAC address: twelve hexadecimal digits"},
        {{"configure", "--mac", "00:04:00:1a:2b-3c", "--dhcp"}, "--mac takes a MAC address: twelve hexadecimal digits"},
        {{"configure", "--mac", "00.04.00.1a.2b.3c", "--dhcp"}, "--mac takes a MAC address: twelve hexadecimal digits"},
        {{"configure", "--mac", "0:04:00:1a:2b:3c:", "--dhcp"}, "--mac takes a MAC address: twelve hexadecimal digits"},
        {{"configure", "--mac", "", "--dhcp"}, "--mac takes a MAC address: twelve hexadecimal digits"},
        {{"configure", "--mac", "0004.001a.2b3", "--dhcp"}, "--mac takes a MAC address"},
        {{"configure", "--mac", "0004.001a.2b3c.", "--dhcp"}, "--mac takes a MAC address"},
        {{"configure", "--mac", "0004-001a-2b3c", "--dhcp"}, "--mac takes a MAC address"},
        {{"configure", "--mac", "0004:001a:2b3c", "--dhcp"}, "--mac takes a MAC address"},
        {{"configure", "--mac", "0004.001a:2b3c", "--dhcp"}, "--mac takes a MAC address"},
        {{"configure", "--mac", M, "--mac", M, "--dhcp"}, "--mac is given twice"},
        {{"configure", "--mac", M, "--dhcp", "--port", ""}, "--port takes"},
        {{"configure", "--mac", M, "--dhcp", "--port", "12"}, "--port takes"},
        {{"configure", "--mac", M, "--dhcp", "--port", " "}, "--port takes"},
        {{"configure", "--mac", M, "--dhcp", "--port", "<"}, "--port takes"},
        // The three ways to give the settings exclude each other, in either order.
        {{"configure", "--mac", M, "--dhcp", "--address", "10.1.1.1"}, "--dhcp cannot be combined"},
        {{"configure", "--mac", M, "--address", "10.1.1.1", "--dhcp"}, "--dhcp cannot be combined"},
        {{"configure", "--mac", M, "--mask", "24", "--dhcp"}, "--dhcp cannot be combined"},
        {{"configure", "--mac", M, "--dhcp", "--gateway", "10.1.1.1"}, "--dhcp cannot be combined"},
        {{"configure", "--mac", M, "--params", "x", "--dhcp"}, "--params cannot be combined"},
        {{"configure", "--mac", M, "--address", "10.1.1.1", "--params", "x"}, "--params cannot be combined"},
        {{"configure", "--mac", M, "--params", "x", "--gateway", "10.1.1.1"}, "--params cannot be combined"},
        {{"configure", "--mac", M, "--dhcp=1"}, "--dhcp takes no value"},
        {{"configure", "--mac", M, "--dhcp", "--dhcp"}, "--dhcp is given twice"},
        {{"configure", "--mac", M, "--address", "10.1.1.1", "--address", "10.1.1.2"}, "--address is given twice"},
        {{"configure", "--mac", M, "--address", "10.231.1"}, "--address takes"},
        {{"configure", "--mac", M, "--address", "10.231.1.256"}, "--address takes"},
        {{"configure", "--mac", M, "--address", "0.0.0.0"}, "--address takes"},
        {{"configure", "--mac", M, "--address", "255.255.255.255"}, "--address takes"},
        {{"configure", "--mac", M, "--address", "printer7"}, "--address takes"},
        {{"configure", "--mac", M, "--address", " 10.1.1.1"}, "--address takes"},
        {{"configure", "--mac", M, "--address", ""}, "--address takes"},
        {{"configure", "--mac", M, "--mask", "32"}, "--mask takes"},
        {{"configure", "--mac", M, "--mask", "255.255.255.255"}, "--mask takes"},
        {{"configure", "--mac", M, "--mask", "0"}, "--mask takes"},
        {{"configure", "--mac", M, "--mask", "255.0.255.0"}, "--mask takes"},
        {{"configure", "--mac", M, "--mask", ""}, "--mask takes"},
        {{"configure", "--mac", M, "--gateway", ""}, "--gateway cannot be empty"},
        {{"configure", "--mac", M, "--gateway="}, "--gateway cannot be empty"},
        {{"configure", "--mac", M, "--gateway", "0.0.0.0"}, "--gateway takes"},
        {{"configure", "--mac", M, "--dhcp", "--raw"}, "configure does not take --raw"},
        {{"configure", "--mac", M, "--dhcp", "--csv"}, "configure does not take --csv"},
        {{"configure", "--mac", M, "--dhcp", "--json", "--json"}, "--json is given twice"},
        {{"configure", "--mac", M, "--dhcp", "--dry-run", "--dry-run"}, "--dry-run is given twice"},
        {{"configure", "--mac", M, "--dhcp", "--dry-run=1"}, "--dry-run takes no value"},
        {{"discover", "--dry-run"}, "discover does not take --dry-run"},
        {{"configure", "--mac", M, "--dhcp", "MACUAA=1"}, "configure takes no operand 'MACUAA=1'"},
        {{"configure", "--mac", M, "--dhcp", "--timeout", "0"}, "--timeout takes"},
        {{"configure", "--mac", M, "--dhcp", "--remote", "10.1.2.0/33"}, "--remote takes"},
        {{"discover", "--mac", M}, "discover does not take --mac"},
        {{"list", "--dhcp"}, "list does not take --dhcp"},
        {{"resolve"}, "resolve needs a host name"},
        {{"resolve", ""}, "resolve needs a host name"},
        {{"resolve", "a", "b"}, "resolve takes one host name, not also 'b'"},
        {{"resolve", "--timeout", "500", "localhost"}, "resolve does not take --timeout"},
        {{"resolve", "--params", "x", "localhost"}, "resolve does not take --params"},
        {{"resolve", "--json", "localhost"}, "resolve does not take --json"},
        {{"register"}, "register needs --remote SUBNET, --targets FILE, --params TEXT, --add, --remove, --show or --clear"},
        {{"register", "--show", "--clear"},
         "--add, --remove, --show and --clear exclude each other and --remote, --targets and --params"},
        {{"register", "--clear", "--show"}, "--show and --clear exclude each other"},
        {{"register", "--show", "--remote", "10.1.2.0/24"}, "--show and --clear exclude each other"},
        {{"register", "--remote", "10.1.2.0/24", "--clear"}, "--show and --clear exclude each other"},
        {{"register", "--params", "x", "--show"}, "--show and --clear exclude each other"},
        {{"register", "--show", "--show"}, "--show is given twice"},
        {{"register", "--clear=1"}, "--clear takes no value"},
        {{"register", "--show", "extra"}, "register takes no operand 'extra'"},
        {{"discover", "--show"}, "discover does not take --show"},
        {{"configure", "--mac", M, "--dhcp", "--clear"}, "configure does not take --clear"},
        {{"register", "--remote", "10.1.2.0/33"}, "--remote takes"},
        {{"register", "--remote", "10.1.2.0/24", "--params", "x"}, "--params cannot be combined with --remote"},
        {{"register", "--params", "x", "--remote", "10.1.2.0/24"}, "--params cannot be combined with --remote"},
        {{"register", "--params", "x", "--params", "y"}, "--params is given twice"},
        {{"register", "--local", "off", "--remote", "10.1.2.0/24"}, "register does not take --local"},
        {{"register", "--unicast", "--remote", "10.1.2.0/24"}, "register does not take --unicast"},
        {{"register", "--parallel", "4", "--remote", "10.1.2.0/24"}, "register does not take --parallel"},
        {{"resolve", "--parallel", "4", "localhost"}, "resolve does not take --parallel"},
        {{"register", "--remote", "10.1.2.0/24", "extra"}, "register takes no operand 'extra'"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        try {
            // No file reader is passed: none of the rows names a target file.
            const Invocation invocation = commandLine::parse(c.args);
            // A line accepted by mistake prints the texts it built, which shows how it was
            // understood.
            ADD_FAILURE() << "parsed, configuration " << invocation.configuration << ", registration "
                          << invocation.registration;
        } catch (const UsageError& error) {
            // Only a part is compared, so one message serves several rows: "--show and --clear
            // exclude each other" lies within the longer text that also names --add, --remove,
            // --remote, --targets and --params.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            // The usage printed after the message is the subcommand's.
            ASSERT_NE(error.command(), nullptr);
            EXPECT_EQ(error.command()->name, c.args[0]);
        }
    }
}

TEST(CliChangeCommandLines, HelpWinsOverMissingAndBadOptions) {
    // In each row something is wrong or missing: no --mac, the address x, no host name, two host
    // names, no target, the subnet bogus. The help option stands last, so an earlier mistake must
    // not end the parsing before it is seen.
    const Args cases[] = {
        {"configure", "--help"},
        {"configure", "--dhcp", "--address", "x", "-h"},
        {"resolve", "--help"},
        {"resolve", "a", "b", "--help"},
        {"register", "--help"},
        {"register", "--remote", "bogus", "--help"},
    };
    for (const Args& args : cases) {
        SCOPED_TRACE(joined(args));
        const std::optional<Invocation> invocation = parseAccepted(args);
        if (!invocation) continue;
        EXPECT_TRUE(invocation->help);
        ASSERT_NE(invocation->command, nullptr);
        EXPECT_EQ(invocation->command->name, args[0]);
    }
}

}  // namespace

namespace {

// The stored search's entries are changed one at a time, compared as the plug-in aims them.
TEST(CliStoredSearch, ChangesOneEntryAndKeepsTheRest) {
    // givenText drops a LocalSubnets element of 1 at the start of the text and returns the rest as
    // it is.
    EXPECT_EQ(storedSearch::givenText("<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets>"),
              "<RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets>");
    // Without that element in front the text comes back whole.
    EXPECT_EQ(storedSearch::givenText("<RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets>"),
              "<RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets>");
    // Only the first element goes. Removing every LocalSubnets element would lose the 0 and with
    // it the caller's wish to leave the local subnets out.
    EXPECT_EQ(storedSearch::givenText("<LocalSubnets>1</LocalSubnets><LocalSubnets>0</LocalSubnets>"),
              "<LocalSubnets>0</LocalSubnets>");  // the caller's own element stays

    // One edit of a stored text. The entry is written ADDR:MASK; with its closing semicolon,
    // changed is the expected return value, and after is the whole text that must be left, equal
    // to the first when nothing changed.
    struct ChangeCase {
        const char* text;
        const char* entry;
        bool changed;
        const char* after;
    };
    const ChangeCase adds[] = {
        {"<RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>", "10.30.0.0:255.255.0.0;", true,
         "<RemoteSubnets>10.20.0.0:255.255.0.0;10.30.0.0:255.255.0.0;</RemoteSubnets>"},
        // The same subnet written from another of its addresses: one target to the plug-in.
        {"<RemoteSubnets>10.20.7.1:255.255.0.0;</RemoteSubnets>", "10.20.0.0:255.255.0.0;", false,
         "<RemoteSubnets>10.20.7.1:255.255.0.0;</RemoteSubnets>"},
        // With UNICAST each entry is its own address: two targets.
        {"<UNICAST>1</UNICAST><RemoteSubnets>10.20.7.1:255.255.0.0;</RemoteSubnets>", "10.20.0.0:255.255.0.0;", true,
         "<UNICAST>1</UNICAST><RemoteSubnets>10.20.7.1:255.255.0.0;10.20.0.0:255.255.0.0;</RemoteSubnets>"},
        // The same address with another mask aims elsewhere.
        {"<RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>", "10.20.0.0:255.255.255.0;", true,
         "<RemoteSubnets>10.20.0.0:255.255.0.0;10.20.0.0:255.255.255.0;</RemoteSubnets>"},
        {"", "10.30.0.0:255.255.0.0;", true, "<RemoteSubnets>10.30.0.0:255.255.0.0;</RemoteSubnets>"},
        {"<TIMEOUT>500</TIMEOUT><RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets><SWEEP>10.9.1.0/24;</SWEEP>",
         "192.168.7.15:255.255.255.255;", true,
         "<TIMEOUT>500</TIMEOUT><RemoteSubnets>10.1.0.0:255.255.0.0;192.168.7.15:255.255.255.255;</RemoteSubnets>"
         "<SWEEP>10.9.1.0/24;</SWEEP>"},
        // Text after the last ";" is no entry to the plug-in: the new one goes before it.
        {"<RemoteSubnets>10.20.0.0:255.255.0.0;junk</RemoteSubnets>", "10.30.0.0:255.255.0.0;", true,
         "<RemoteSubnets>10.20.0.0:255.255.0.0;10.30.0.0:255.255.0.0;junk</RemoteSubnets>"},
        {"<RemoteSubnets></RemoteSubnets>", "10.30.0.0:255.255.0.0;", true,
         "<RemoteSubnets>10.30.0.0:255.255.0.0;</RemoteSubnets>"},
    };
    for (const ChangeCase& c : adds) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.entry);
        // A copy, since addEntry edits the string it is given.
        std::string text = c.text;
        EXPECT_EQ(storedSearch::addEntry(text, c.entry), c.changed);
        EXPECT_EQ(text, c.after);
    }
    const ChangeCase removes[] = {
        {"<RemoteSubnets>10.20.3.4:255.255.0.0;192.168.7.15:255.255.255.255;</RemoteSubnets>", "10.20.0.0:255.255.0.0;",
         true, "<RemoteSubnets>192.168.7.15:255.255.255.255;</RemoteSubnets>"},
        // Every entry of that target goes.
        {"<RemoteSubnets>10.20.0.0:255.255.0.0;10.9.0.0:255.255.0.0;10.20.255.255:255.255.0.0;</RemoteSubnets><TIMEOUT>9"
         "</TIMEOUT>",
         "10.20.1.1:255.255.0.0;", true, "<RemoteSubnets>10.9.0.0:255.255.0.0;</RemoteSubnets><TIMEOUT>9</TIMEOUT>"},
        {"<RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>", "10.20.0.0:255.255.255.0;", false,
         "<RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>"},
        {"<UNICAST>1</UNICAST><RemoteSubnets>10.20.3.4:255.255.0.0;</RemoteSubnets>", "10.20.0.0:255.255.0.0;", false,
         "<UNICAST>1</UNICAST><RemoteSubnets>10.20.3.4:255.255.0.0;</RemoteSubnets>"},
        {"<TIMEOUT>9</TIMEOUT>", "10.20.0.0:255.255.0.0;", false, "<TIMEOUT>9</TIMEOUT>"},
    };
    for (const ChangeCase& c : removes) {
        SCOPED_TRACE(std::string(c.text) + " - " + c.entry);
        std::string text = c.text;
        // A target that is not there is no error: the result is false and the text untouched, also
        // when there is no RemoteSubnets element at all.
        EXPECT_EQ(storedSearch::removeEntry(text, c.entry), c.changed);
        EXPECT_EQ(text, c.after);
    }
    // An entry is counted by its closing semicolon: a:b; and c:d; make two, and the text after the
    // last one adds none. The parts are not addresses, so counting does not depend on what an
    // entry holds.
    EXPECT_EQ(storedSearch::entryCount("<RemoteSubnets>a:b;c:d;junk</RemoteSubnets>"), 2u);
    EXPECT_EQ(storedSearch::entryCount("<TIMEOUT>9</TIMEOUT>"), 0u);
}

}  // namespace
