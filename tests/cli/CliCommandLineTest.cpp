#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandLineCases.h"
#include "Errors.h"
#include "Options.h"

namespace {

// What every text composed of the discovery options ends with, unless --parallel says otherwise.
const std::string kParallel16 = "<PARALLEL>16</PARALLEL>";

struct ParseCase {
    Args args;
    const char* command;
    OutputFormat format;
    std::string parameters;
    const char* filter;
    const char* dll;
};

TEST(CliCommandLine, ReadsOptionsIntoParameterAndFilterTexts) {
    const OutputFormat T = OutputFormat::Table;
    const ParseCase cases[] = {
        // Without options: the computer's own subnets.
        {{"discover"}, "discover", T, "<LocalSubnets>1</LocalSubnets>" + kParallel16, "", ""},
        {{"discover", "--local", "off"}, "discover", T, "<LocalSubnets>0</LocalSubnets>" + kParallel16, "", ""},
        {{"discover", "--local=on", "--timeout", "500"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><TIMEOUT>500</TIMEOUT>" + kParallel16, "", ""},
        {{"discover", "--timeout=0007"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><TIMEOUT>7</TIMEOUT>" + kParallel16, "", ""},
        {{"discover", "--timeout", "2147483647"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><TIMEOUT>2147483647</TIMEOUT>" + kParallel16, "", ""},
        // Remote entries each end with ";", masks are written dotted, parts without leading zeros.
        {{"discover", "--local", "off", "--remote", "10.1.2.0/24"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets>" + kParallel16, "", ""},
        {{"discover", "--remote", "10.1.0.0:255.255.0.0", "--remote=192.168.5.7"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.0.0:255.255.0.0;192.168.5.7:255.255.255.255;"
         "</RemoteSubnets>" + kParallel16,
         "", ""},
        {{"discover", "--remote", "10.1.2.3/32"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.2.3:255.255.255.255;</RemoteSubnets>" + kParallel16,
         "", ""},
        {{"discover", "--remote", "10.0.0.0/1"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.0.0.0:128.0.0.0;</RemoteSubnets>" + kParallel16, "", ""},
        {{"discover", "--remote", "10.1.2.0:25"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.128;</RemoteSubnets>" + kParallel16,
         "", ""},
        {{"discover", "--remote", "010.001.002.000:255.255.255.128"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.128;</RemoteSubnets>" + kParallel16,
         "", ""},
        {{"discover", "--unicast", "--local", "off", "--remote", "10.0.0.5/8"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.0.0.5:255.0.0.0;</RemoteSubnets><UNICAST>1</UNICAST>" +
             kParallel16,
         "", ""},
        // --parallel: the passes at a time; 1 leaves PARALLEL out, which is the service's sequential run.
        {{"discover", "--parallel", "1"}, "discover", T, "<LocalSubnets>1</LocalSubnets>", "", ""},
        {{"discover", "--parallel=4", "--unicast"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><UNICAST>1</UNICAST><PARALLEL>4</PARALLEL>", "", ""},
        {{"discover", "--parallel", "064"}, "discover", T, "<LocalSubnets>1</LocalSubnets><PARALLEL>64</PARALLEL>", "",
         ""},
        {{"list", "--parallel", "2", "--timeout", "300", "MODEL=X"}, "list", T,
         "<LocalSubnets>1</LocalSubnets><TIMEOUT>300</TIMEOUT><PARALLEL>2</PARALLEL>", "<MODEL>X</MODEL>", ""},
        // --params is passed as it is, even when empty or when it looks like an option.
        {{"discover", "--params", "<UNICAST>1</UNICAST>"}, "discover", T, "<UNICAST>1</UNICAST>", "", ""},
        {{"discover", "--params", ""}, "discover", T, "", "", ""},
        {{"discover", "--params", "--help"}, "discover", T, "--help", "", ""},
        {{"discover", "--params=a=b"}, "discover", T, "a=b", "", ""},
        {{"discover", "--json"}, "discover", OutputFormat::Json,
         "<LocalSubnets>1</LocalSubnets>" + kParallel16, "", ""},
        {{"discover", "--csv"}, "discover", OutputFormat::Csv, "<LocalSubnets>1</LocalSubnets>" + kParallel16, "", ""},
        {{"discover", "--raw"}, "discover", OutputFormat::Raw, "<LocalSubnets>1</LocalSubnets>" + kParallel16, "", ""},
        {{"--dll", "C:\\x\\p.dll", "discover"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets>" + kParallel16, "", "C:\\x\\p.dll"},
        {{"discover", "--dll=p.dll"}, "discover", T, "<LocalSubnets>1</LocalSubnets>" + kParallel16, "", "p.dll"},
        // list: one filter element per pair, in order; the value is everything after the first "=".
        {{"list"}, "list", T, "<LocalSubnets>1</LocalSubnets>" + kParallel16, "", ""},
        {{"list", "MACUAA=000400a112c3", "ADAPTERPORT=1"}, "list", T, "<LocalSubnets>1</LocalSubnets>" + kParallel16,
         "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT>", ""},
        {{"list", "NAME=Front desk", "K=a=b", "IPGATEWAY="}, "list", T, "<LocalSubnets>1</LocalSubnets>" + kParallel16,
         "<NAME>Front desk</NAME><K>a=b</K><IPGATEWAY></IPGATEWAY>", ""},
        {{"list", "--local", "off", "MODEL=X", "--json", "--timeout", "300"}, "list", OutputFormat::Json,
         "<LocalSubnets>0</LocalSubnets><TIMEOUT>300</TIMEOUT>" + kParallel16, "<MODEL>X</MODEL>", ""},
        {{"list", "--", "-X=1", "--json=2"}, "list", T,
         "<LocalSubnets>1</LocalSubnets>" + kParallel16, "<-X>1</-X><--json>2</--json>",
         ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const std::optional<Invocation> invocation = parseAccepted(c.args);
        if (!invocation) continue;
        ASSERT_NE(invocation->command, nullptr);
        EXPECT_STREQ(invocation->command->name, c.command);
        EXPECT_FALSE(invocation->help);
        EXPECT_EQ(invocation->format, c.format);
        EXPECT_EQ(invocation->parameters, c.parameters);
        EXPECT_EQ(invocation->filter, c.filter);
        EXPECT_EQ(invocation->dllPath, c.dll);
    }
}

struct ErrorCase {
    Args args;
    const char* message;  // a part of the message
    const char* usageOf;  // the subcommand whose usage follows, or null for the program's
};

TEST(CliCommandLine, RefusesBadUsage) {
    const ErrorCase cases[] = {
        {{}, "no subcommand given", nullptr},
        {{"bogus"}, "unknown subcommand 'bogus'", nullptr},
        {{"help", "bogus"}, "unknown subcommand 'bogus'", nullptr},
        {{"--bogus"}, "unknown option --bogus", nullptr},
        {{"--dll"}, "--dll needs a value", nullptr},
        {{"discover", "--bogus"}, "unknown option --bogus", "discover"},
        {{"discover", "-x"}, "unknown option -x", "discover"},
        {{"discover", "--timeout"}, "--timeout needs a value", "discover"},
        {{"discover", "--dll", ""}, "--dll needs a path", "discover"},
        {{"discover", "--timeout", "abc"}, "--timeout takes", "discover"},
        {{"discover", "--timeout", "0"}, "--timeout takes", "discover"},
        {{"discover", "--timeout", "-5"}, "--timeout takes", "discover"},
        {{"discover", "--timeout", "+5"}, "--timeout takes", "discover"},
        {{"discover", "--timeout", "12x"}, "--timeout takes", "discover"},
        {{"discover", "--timeout", " 12"}, "--timeout takes", "discover"},
        {{"discover", "--timeout", ""}, "--timeout takes", "discover"},
        {{"discover", "--timeout", "2147483648"}, "--timeout takes", "discover"},
        {{"discover", "--timeout", "99999999999999999999"}, "--timeout takes", "discover"},
        {{"discover", "--parallel", "0"}, "--parallel takes a number of passes from 1 to 64", "discover"},
        {{"discover", "--parallel", "65"}, "--parallel takes", "discover"},
        {{"discover", "--parallel", "4294967297"}, "--parallel takes", "discover"},
        {{"discover", "--parallel", "-4"}, "--parallel takes", "discover"},
        {{"discover", "--parallel", "four"}, "--parallel takes", "discover"},
        {{"discover", "--parallel="}, "--parallel takes", "discover"},
        {{"discover", "--parallel"}, "--parallel needs a value", "discover"},
        {{"discover", "--parallel", "2", "--parallel", "2"}, "--parallel is given twice", "discover"},
        {{"discover", "--params", "x", "--parallel", "2"}, "--params cannot be combined", "discover"},
        {{"discover", "--local", "yes"}, "--local takes on or off", "discover"},
        {{"discover", "--local", "ON"}, "--local takes on or off", "discover"},
        {{"discover", "--local="}, "--local takes on or off", "discover"},
        {{"discover", "--remote", ""}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.3.4"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.256/24"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1..2/24"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.0/"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.0:"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.0/33"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.0/0"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.0:0.0.0.0"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.0:255.0.255.0"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.0/24/8"}, "--remote takes", "discover"},
        {{"discover", "--remote", "10.1.2.0/24:255.0.0.0"}, "--remote takes", "discover"},
        {{"discover", "--remote", "host.example/24"}, "--remote takes", "discover"},
        {{"discover", "--remote", " 10.1.2.0/24"}, "--remote takes", "discover"},
        {{"discover", "--timeout", "5", "--timeout", "6"}, "--timeout is given twice", "discover"},
        {{"discover", "--local", "on", "--local=off"}, "--local is given twice", "discover"},
        {{"discover", "--unicast", "--unicast"}, "--unicast is given twice", "discover"},
        {{"discover", "--params", "a", "--params", "b"}, "--params is given twice", "discover"},
        {{"--dll", "a.dll", "discover", "--dll", "b.dll"}, "--dll is given twice", "discover"},
        {{"discover", "--json", "--json"}, "--json is given twice", "discover"},
        {{"discover", "--json", "--raw"}, "--json, --raw and --csv exclude each other", "discover"},
        {{"list", "--csv", "--json"}, "--json, --raw and --csv exclude each other", "list"},
        {{"discover", "--csv", "--csv"}, "--csv is given twice", "discover"},
        {{"discover", "--csv=1"}, "--csv takes no value", "discover"},
        {{"discover", "--params", "x", "--timeout", "5"}, "--params cannot be combined", "discover"},
        {{"discover", "--remote", "10.0.0.0/8", "--params", "x"}, "--params cannot be combined", "discover"},
        {{"discover", "--params", "x", "--unicast"}, "--params cannot be combined", "discover"},
        {{"discover", "--local", "off", "--params", ""}, "--params cannot be combined", "discover"},
        {{"discover", "--unicast=1"}, "--unicast takes no value", "discover"},
        {{"discover", "extra"}, "discover takes no operand 'extra'", "discover"},
        {{"discover", "MACUAA=1"}, "discover takes no operand 'MACUAA=1'", "discover"},
        {{"discover", "--", "--help"}, "discover takes no operand '--help'", "discover"},
        {{"list", "MACUAA"}, "a filter is TAG=VALUE", "list"},
        {{"list", "=x"}, "a filter is TAG=VALUE", "list"},
        {{"list", "<A>=1"}, "cannot hold '<' or '>'", "list"},
        {{"list", "A>=1"}, "cannot hold '<' or '>'", "list"},
        {{"list", "A=x</A>y"}, "cannot hold </A>", "list"},
        {{"list", "A=1", "B=2", "A=2"}, "names A twice", "list"},
        {{"list", "--timeout", "x", "A=1"}, "--timeout takes", "list"},
        {{"list", "--timeout", "--help"}, "--timeout takes", "list"},  // --help is the value here
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        try {
            const Invocation invocation = commandLine::parse(c.args);
            ADD_FAILURE() << "parsed, parameters " << invocation.parameters << ", filter " << invocation.filter;
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            if (c.usageOf == nullptr) {
                EXPECT_EQ(error.command(), nullptr);
            } else {
                ASSERT_NE(error.command(), nullptr);
                EXPECT_STREQ(error.command()->name, c.usageOf);
            }
        }
    }
}

struct HelpCase {
    Args args;
    const char* command;  // null: the program's help
};

TEST(CliCommandLine, HelpWinsOverOtherMistakes) {
    const HelpCase cases[] = {
        {{"--help"}, nullptr},
        {{"-h"}, nullptr},
        {{"help"}, nullptr},
        {{"--dll", "x.dll", "--help"}, nullptr},
        {{"--bogus", "--help"}, nullptr},
        {{"help", "list"}, "list"},
        {{"--help", "discover"}, "discover"},
        {{"discover", "--help"}, "discover"},
        {{"discover", "-h", "--timeout", "abc"}, "discover"},
        {{"discover", "--bogus", "--help"}, "discover"},
        {{"discover", "--json", "--raw", "--help"}, "discover"},
        {{"list", "NOPAIR", "--help"}, "list"},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const std::optional<Invocation> invocation = parseAccepted(c.args);
        if (!invocation) continue;
        EXPECT_TRUE(invocation->help);
        if (c.command == nullptr) {
            EXPECT_EQ(invocation->command, nullptr);
        } else {
            ASSERT_NE(invocation->command, nullptr);
            EXPECT_STREQ(invocation->command->name, c.command);
        }
    }
}

struct AddressCase {
    const char* text;
    bool valid;
    std::uint32_t address;
};

TEST(CliIpv4Text, ReadsStrictDottedDecimal) {
    const AddressCase cases[] = {
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"10.1.2.3", true, 0x0A010203u},
        {"010.1.2.3", true, 0x0A010203u},  // decimal, not octal
        {"1.2.3", false, 0},
        {"1.2.3.4.", false, 0},
        {".1.2.3", false, 0},
        {"1.2.3.0004", false, 0},
        {"1.2.3.-4", false, 0},
        {"1.2.3.4 ", false, 0},
        {"0x0A.1.2.3", false, 0},
        {"", false, 0},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t address = 0x12345678u;
        EXPECT_EQ(ipv4::parseAddress(c.text, address), c.valid);
        if (c.valid) {
            EXPECT_EQ(address, c.address);
        } else {
            EXPECT_EQ(address, 0x12345678u);  // untouched
        }
    }
}

TEST(CliIpv4Text, ReadsContiguousMasksAndPrefixLengths) {
    const AddressCase cases[] = {
        {"255.255.255.0", true, 0xFFFFFF00u}, {"255.255.255.255", true, 0xFFFFFFFFu}, {"128.0.0.0", true, 0x80000000u},
        {"255.255.255.254", true, 0xFFFFFFFEu}, {"24", true, 0xFFFFFF00u},         {"1", true, 0x80000000u},
        {"32", true, 0xFFFFFFFFu},            {"31", true, 0xFFFFFFFEu},           {"0", false, 0},
        {"33", false, 0},                     {"0.0.0.0", false, 0},              {"255.0.255.0", false, 0},
        {"0.255.255.255", false, 0},          {"255.255.255.1", false, 0},        {"024", false, 0},
        {"", false, 0},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t mask = 0;
        EXPECT_EQ(ipv4::parseMask(c.text, mask), c.valid);
        if (c.valid) {
            EXPECT_EQ(mask, c.address);
        }
    }
}

TEST(CliIpv4Text, FormatsWithoutLeadingZeros) {
    EXPECT_EQ(ipv4::format(0x0A010203u), "10.1.2.3");
    EXPECT_EQ(ipv4::format(0xFFFFFF00u), "255.255.255.0");
    EXPECT_EQ(ipv4::format(0), "0.0.0.0");
}

}  // namespace
