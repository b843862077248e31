/*
 * Checks what commandLine::parse makes of an argument list: for an accepted line the parameter
 * text, filter, output format, columns and file names, for a refused one the message and the
 * subcommand carried by the UsageError. The tests are tables of rows; a loop puts the joined
 * arguments into the failure trace, parses the row and compares the result. Files named by
 * --targets come from in-memory maps through a FileReader lambda, so the rows need nothing on
 * disk. Host names take a second step, in which the test hands made-up addresses to the parsed
 * search to get the text. The last two tests call the ipv4 parsers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "CommandLineCases.h"
#include "Errors.h"
#include "Options.h"

namespace {

// What every text composed of the discovery options ends with, unless --queries or --parallel say
// otherwise.
const std::string kDefaultPasses = "<QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>";

// One accepted command line and the invocation it must become. The rows are filled by position, so
// a field inserted in the middle shifts the values of each row and the whole table has to be
// changed with it.
struct ParseCase {
    Args args;
    const char* command;
    OutputFormat format;
    // Owned text, because most rows build it by appending kDefaultPasses. A const char* would
    // point into the temporary of that concatenation, which is gone once the array is initialized.
    std::string parameters;
    // A plain pointer is enough here and for dll: the rows fill both with literals, which live as
    // long as the program.
    const char* filter;
    const char* dll;
};

TEST(CliCommandLine, ReadsOptionsIntoParameterAndFilterTexts) {
    const OutputFormat T = OutputFormat::Table;
    const ParseCase cases[] = {
        // Without options: the computer's own subnets.
        {{"discover"}, "discover", T, "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses, "", ""},
        {{"discover", "--local=on", "--timeout", "500"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><TIMEOUT>500</TIMEOUT>" + kDefaultPasses, "", ""},
        {{"discover", "--timeout=0007"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><TIMEOUT>7</TIMEOUT>" + kDefaultPasses, "", ""},
        {{"discover", "--timeout", "2147483647"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><TIMEOUT>2147483647</TIMEOUT>" + kDefaultPasses, "", ""},
        // Remote entries each end with ";", masks are written dotted, parts without leading zeros.
        {{"discover", "--local", "off", "--remote", "10.1.2.0/24"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets>" + kDefaultPasses, "", ""},
        {{"discover", "--remote", "10.1.0.0:255.255.0.0", "--remote=192.168.5.7"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.0.0:255.255.0.0;192.168.5.7:255.255.255.255;"
         "</RemoteSubnets>" + kDefaultPasses,
         "", ""},
        {{"discover", "--remote", "10.1.2.3/32"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.2.3:255.255.255.255;</RemoteSubnets>" + kDefaultPasses,
         "", ""},
        {{"discover", "--remote", "10.0.0.0/1"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.0.0.0:128.0.0.0;</RemoteSubnets>" + kDefaultPasses, "", ""},
        {{"discover", "--remote", "10.1.2.0:25"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.128;</RemoteSubnets>" + kDefaultPasses,
         "", ""},
        {{"discover", "--remote", "010.001.002.000:255.255.255.128"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.128;</RemoteSubnets>" + kDefaultPasses,
         "", ""},
        {{"discover", "--unicast", "--local", "off", "--remote", "10.0.0.5/8"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.0.0.5:255.0.0.0;</RemoteSubnets><UNICAST>1</UNICAST>" +
             kDefaultPasses,
         "", ""},
        // --parallel: the passes at a time; 1 leaves PARALLEL out, and with --queries 1 the text
        // is the service's own sequential run.
        {{"discover", "--parallel", "1"}, "discover", T, "<LocalSubnets>1</LocalSubnets><QUERIES>2</QUERIES>", "", ""},
        {{"discover", "--parallel", "1", "--queries", "1"}, "discover", T, "<LocalSubnets>1</LocalSubnets>", "", ""},
        {{"discover", "--parallel=4", "--unicast"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><UNICAST>1</UNICAST><QUERIES>2</QUERIES><PARALLEL>4</PARALLEL>", "", ""},
        {{"discover", "--parallel", "064"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>", "", ""},
        {{"discover", "--parallel", "1024", "--queries", "8"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><QUERIES>8</QUERIES><PARALLEL>1024</PARALLEL>", "", ""},
        {{"list", "--parallel", "2", "--timeout", "300", "MODEL=X"}, "list", T,
         "<LocalSubnets>1</LocalSubnets><TIMEOUT>300</TIMEOUT><QUERIES>2</QUERIES><PARALLEL>2</PARALLEL>",
         "<MODEL>X</MODEL>", ""},
        {{"discover", "--rate", "500", "--queries", "3"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets><QUERIES>3</QUERIES><RATE>500</RATE><PARALLEL>64</PARALLEL>", "", ""},
        // --sweep: the range handed over as its block in SWEEP, paced and in one wide group.
        {{"discover", "--sweep", "10.1.2.0/30"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.2.0/30;</SWEEP><QUERIES>2</QUERIES><RATE>2000</RATE>"
         "<PARALLEL>1024</PARALLEL>",
         "", ""},
        {{"discover", "--sweep", "10.1.2.77/24"}, "discover", T,  // the block that holds the address
         "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.2.0/24;</SWEEP><QUERIES>2</QUERIES><RATE>2000</RATE>"
         "<PARALLEL>1024</PARALLEL>",
         "", ""},
        {{"discover", "--sweep", "010.001.002.000:255.255.255.0", "--sweep=10.1.2.0/24"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.2.0/24;10.1.2.0/24;</SWEEP><QUERIES>2</QUERIES><RATE>2000</RATE>"
         "<PARALLEL>1024</PARALLEL>",
         "", ""},
        {{"list", "--sweep", "10.1.2.6:255.255.255.254", "--sweep", "10.1.3.9/32", "--rate", "100", "--parallel", "8",
          "--queries", "1", "--local", "off", "--unicast", "--remote", "10.1.4.4/24"},
         "list", T,
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.4.4:255.255.255.0;</RemoteSubnets>"
         "<SWEEP>10.1.2.6/31;10.1.3.9/32;</SWEEP><UNICAST>1</UNICAST><RATE>100</RATE><PARALLEL>8</PARALLEL>",
         "", ""},
        // However many hosts, the text is as long as the command line.
        {{"discover", "--sweep", "10.0.0.0/8", "--allow-large", "--timeout", "1000"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><SWEEP>10.0.0.0/8;</SWEEP><TIMEOUT>1000</TIMEOUT><QUERIES>2</QUERIES>"
         "<RATE>2000</RATE><PARALLEL>1024</PARALLEL>",
         "", ""},
        {{"discover", "--sweep", "10.0.0.0/8", "--sweep", "11.0.0.0/30", "--allow-large"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><SWEEP>10.0.0.0/8;11.0.0.0/30;</SWEEP><QUERIES>2</QUERIES><RATE>2000</RATE>"
         "<PARALLEL>1024</PARALLEL>",
         "", ""},
        // --params is passed as it is, even when empty or when it looks like an option, as long
        // as it searches something: LocalSubnets 1, a RemoteSubnets entry, or the empty text.
        {{"discover", "--params", "<UNICAST>1</UNICAST><LocalSubnets>1</LocalSubnets>"}, "discover", T,
         "<UNICAST>1</UNICAST><LocalSubnets>1</LocalSubnets>", "", ""},
        {{"discover", "--params", ""}, "discover", T, "", "", ""},
        {{"discover", "--params", "--help<LocalSubnets>1</LocalSubnets>"}, "discover", T,
         "--help<LocalSubnets>1</LocalSubnets>", "", ""},
        {{"discover", "--params=a=b<LocalSubnets>1</LocalSubnets>"}, "discover", T, "a=b<LocalSubnets>1</LocalSubnets>",
         "", ""},
        {{"discover", "--params", "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets>"},
         "discover", T, "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets>", "", ""},
        // The hosts of SWEEP are a search of their own, as the plug-in reads the element; a
        // malformed one is the plug-in's to refuse (87).
        {{"discover", "--params", "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.2.0/30;</SWEEP>"}, "discover", T,
         "<LocalSubnets>0</LocalSubnets><SWEEP>10.1.2.0/30;</SWEEP>", "", ""},
        {{"discover", "--params", "<SWEEP>10.1.2.0/33</SWEEP>"}, "discover", T, "<SWEEP>10.1.2.0/33</SWEEP>", "", ""},
        // An entry the plug-in reads, however odd (it aims at the limited broadcast address).
        {{"list", "--params", "<RemoteSubnets>;</RemoteSubnets>"}, "list", T, "<RemoteSubnets>;</RemoteSubnets>", "",
         ""},
        {{"discover", "--json"}, "discover", OutputFormat::Json,
         "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses, "", ""},
        {{"discover", "--csv"}, "discover", OutputFormat::Csv, "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses, "", ""},
        {{"discover", "--raw"}, "discover", OutputFormat::Raw, "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses, "", ""},
        {{"--dll", "C:\\x\\p.dll", "discover"}, "discover", T,
         "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses, "", "C:\\x\\p.dll"},
        {{"discover", "--dll=p.dll"}, "discover", T, "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses, "", "p.dll"},
        // list: one filter element per pair, in order; the value is everything after the first "=".
        {{"list"}, "list", T, "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses, "", ""},
        {{"list", "MACUAA=000400a112c3", "ADAPTERPORT=1"}, "list", T, "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses,
         "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT>", ""},
        {{"list", "NAME=Front desk", "K=a=b", "IPGATEWAY="}, "list", T, "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses,
         "<NAME>Front desk</NAME><K>a=b</K><IPGATEWAY></IPGATEWAY>", ""},
        {{"list", "--local", "off", "--remote", "10.1.2.9", "MODEL=X", "--json", "--timeout", "300"}, "list",
         OutputFormat::Json,
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.9:255.255.255.255;</RemoteSubnets><TIMEOUT>300</TIMEOUT>" +
             kDefaultPasses,
         "<MODEL>X</MODEL>", ""},
        {{"list", "--", "-X=1", "--json=2"}, "list", T,
         "<LocalSubnets>1</LocalSubnets>" + kDefaultPasses, "<-X>1</-X><--json>2</--json>",
         ""},
    };
    for (const ParseCase& c : cases) {
        // The trace adds the row's arguments to each failure below it. Without it a failure would
        // show the loop's line, which is the same for all rows.
        SCOPED_TRACE(joined(c.args));
        const std::optional<Invocation> invocation = parseAccepted(c.args);
        // An empty result leaves nothing to compare, and the checks below dereference it. Going on
        // to the next row keeps one refused line from hiding the others.
        if (!invocation) continue;
        // Fatal, unlike the checks after it, since the next line reads through the pointer. It
        // returns from the test body, so a null command also ends the remaining rows.
        ASSERT_NE(invocation->command, nullptr);
        // Both sides are C strings, so EXPECT_EQ would compare their addresses instead of their
        // characters.
        EXPECT_STREQ(invocation->command->name, c.command);
        EXPECT_FALSE(invocation->help);
        // The row with "--" depends on this: after it, --json=2 is a filter pair and not an
        // option, so the format must stay Table while the filter gains a json element.
        EXPECT_EQ(invocation->format, c.format);
        // The whole text is compared, not just parts of it, which fixes the order of the elements
        // too: subnets first, then SWEEP, and QUERIES, RATE and PARALLEL at the end. A new element
        // in the text therefore means changing each row that should contain it.
        EXPECT_EQ(invocation->parameters, c.parameters);
        EXPECT_EQ(invocation->filter, c.filter);
        EXPECT_EQ(invocation->dllPath, c.dll);
    }
}

// One refused command line. It serves two tests, this one and the one for columns, and the second
// expects a subcommand in all its rows, so a row with a null usageOf belongs in the first.
struct ErrorCase {
    Args args;
    const char* message;  // a part of the message
    const char* usageOf;  // the subcommand whose usage follows, or null for the program's
};

// Messages are matched by a part, so several rows need no more than the option and the word
// "takes". The numeric rows sit just outside the limits: 0 and 1025 for --parallel, 0 and 9 for
// --queries, 2147483648 for --timeout. Others guard against overflow: 4294967297 is 2 to the 32nd
// plus 1 and would pass as 1 if it were narrowed to 32 bits before the range check.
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
        {{"discover", "--parallel", "0"}, "--parallel takes a number of passes from 1 to 1024", "discover"},
        {{"discover", "--parallel", "1025"}, "--parallel takes", "discover"},
        {{"discover", "--queries", "0"}, "--queries takes a number of queries from 1 to 8", "discover"},
        {{"discover", "--queries", "9"}, "--queries takes", "discover"},
        {{"discover", "--rate", "0"}, "--rate takes", "discover"},
        {{"discover", "--sweep", "10.1.2.3"},
         "--sweep takes a range ADDR/MASK, ADDR:MASK, A.B.C.D-E or A.B.C.D-W.X.Y.Z, not '10.1.2.3'", "discover"},
        {{"discover", "--sweep", "10.1.2.9-3"}, "--sweep takes a range", "discover"},           // first after last
        {{"discover", "--sweep", "10.1.2.9-10.1.2.3"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.9-256"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.9-0010"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.9-"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "-10.1.2.9"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.1-10.1.2.9-10.1.2.20"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.1-9/33"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.1-9/0"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.0/24/24"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "printers.example/24"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "!10.1.2.0/24"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.0/24;10.1.3.0/24"}, "--sweep takes a range", "discover"},
        {{"discover", "--sweep", "10.1.2.0/24", "--exclude", "10.1.2"},
         "--exclude takes ADDR, a range A.B.C.D-E or A.B.C.D-W.X.Y.Z, or ADDR/MASK, not '10.1.2'", "discover"},
        {{"discover", "--sweep", "10.1.2.0/24", "--exclude", "printer7"}, "--exclude takes", "discover"},
        {{"discover", "--sweep", "10.1.2.0/24", "--exclude", "10.1.2.9-3"}, "--exclude takes", "discover"},
        {{"discover", "--sweep", "10.1.2.0/24", "--exclude", "10.1.2.0/0"}, "--exclude takes", "discover"},
        {{"discover", "--sweep", "10.1.2.0/24", "--exclude", "!10.1.2.7"}, "--exclude takes", "discover"},
        {{"discover", "--exclude", "10.1.2.7", "--params", "x"}, "--params cannot be combined", "discover"},
        {{"register", "--exclude", "10.1.2.7"}, "register does not take --exclude", "register"},
        // A subnet asked at its broadcast address reaches every host of it: none can be left out.
        {{"discover", "--remote", "10.1.2.0/24", "--exclude", "10.1.2.7"},
         "--remote: an exclusion leaves out part of 10.1.2.0/24, whose one query goes to its broadcast address",
         "discover"},
        {{"discover", "--remote", "10.1.0.0/16", "--exclude", "10.1.2.0/24", "--sweep", "10.1.2.0/24"},
         "sweep it (sweep 10.1.0.0/16) to leave hosts out", "discover"},
        {{"discover", "--local", "off", "--remote", "10.1.2.7", "--exclude", "10.1.2.0/24"},
         "the exclusions leave nothing to search", "discover"},
        {{"discover", "--sweep", "10.1.2.0/24", "--exclude", "10.1.2.0-255"}, "the exclusions leave nothing to search",
         "discover"},
        {{"watch", "--sweep", "10.1.2.4-6", "--exclude", "10.1.2.0/29"}, "the exclusions leave nothing to search",
         "watch"},
        {{"discover", "--sweep", "10.0.0.0/15"}, "more than 65534 (a /16); give --allow-large", "discover"},
        // More than a /8 is refused, --allow-large or not.
        {{"discover", "--sweep", "0.0.0.0/1", "--allow-large"},
         "the sweeps search 2147483646 hosts, more than 16777216 (a /8), the most that one search takes", "discover"},
        {{"discover", "--sweep", "0.0.0.0/1"}, "more than 16777216 (a /8)", "discover"},
        {{"watch", "--allow-large", "--sweep", "10.0.0.0/7"}, "the sweeps search 33554430 hosts", "watch"},
        {{"list", "--sweep", "10.0.0.0/8", "--sweep", "11.0.0.0/29", "--allow-large"}, "the sweeps search 16777220 hosts",
         "list"},
        {{"discover", "--sweep", "10.0.0.0/17", "--sweep", "10.1.0.0/17", "--sweep", "10.2.0.0/29"},
         "the sweeps search 65538 hosts", "discover"},
        {{"discover", "--sweep", "10.0.0.0/15", "--exclude", "10.1.0.0/16"}, "the sweeps search 65535 hosts",
         "discover"},
        // The plug-in's bound counts the hosts before the exclusions.
        {{"discover", "--sweep", "0.0.0.0/1", "--exclude", "0.0.0.0/2", "--allow-large"},
         "the sweeps search 2147483646 hosts, more than 16777216 (a /8)", "discover"},
        {{"discover", "--params", "x", "--sweep", "10.1.2.0/24"}, "--params cannot be combined", "discover"},
        {{"register", "--sweep", "10.1.2.0/24"}, "register does not take --sweep", "register"},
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
        {{"discover", "--json", "--raw"}, "--json, --raw, --csv, --csv-raw and --xlsx exclude each other", "discover"},
        {{"list", "--csv", "--json"}, "--json, --raw, --csv, --csv-raw and --xlsx exclude each other", "list"},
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
        // UsageError is the one type caught. An exception of another type leaves the loop and
        // fails the test, so a row cannot pass by failing in some different way.
        try {
            const Invocation invocation = commandLine::parse(c.args);
            // Reached when parse accepts the line. The texts it made are printed because they show
            // how the bad argument was understood, and the failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "parsed, parameters " << invocation.parameters << ", filter " << invocation.filter;
        } catch (const UsageError& error) {
            // Looks for a part of the message and prints all of it on a mismatch, so that
            // rewording around the tested words does not break the row.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            if (c.usageOf == nullptr) {
                // No subcommand was recognized in these rows, for example with no arguments or
                // with 'bogus', so the error has no subcommand whose usage could follow.
                EXPECT_EQ(error.command(), nullptr);
            } else {
                // The pointer is read on the next line, so a null must stop here. This returns
                // from the whole test and skips the rows that follow.
                ASSERT_NE(error.command(), nullptr);
                EXPECT_STREQ(error.command()->name, c.usageOf);
            }
        }
    }
}

// Usage errors that name the subcommand's usage, for the tables below.
void expectUsageError(const Args& args, const char* message, const commandLine::FileReader& readFile = {}) {
    // The trace lasts until this function returns, so it covers each check below and does not pile
    // up when a caller runs the helper in a loop.
    SCOPED_TRACE(joined(args));
    try {
        // With the default argument readFile is an empty function. Rows that name no targets file
        // can use it, and one row relies on it to get the message that files cannot be read.
        const Invocation invocation = commandLine::parse(args, readFile);
        // Nonfatal, so a caller that loops over a table gets one report for each row that was
        // wrongly accepted.
        ADD_FAILURE() << "parsed, parameters " << invocation.parameters << ", filter " << invocation.filter;
    } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        // A fatal check returns from the function it stands in, here the helper and not the test,
        // so the caller's loop goes on with its next row.
        ASSERT_NE(error.command(), nullptr);
        // Takes the first argument as the subcommand. A row that starts with an option, such as
        // --dll before discover, cannot go through this helper and belongs in the ErrorCase table.
        EXPECT_EQ(error.command()->name, args[0]);
    }
}

// A command line can be well formed and still name nothing to search, and this must be refused
// before a run. There are two ways to get there, each with its own message: --local off with no
// target left, and a --params text in which no element adds a subnet or a host. The empty --params
// text is the exception, accepted in the first test.
TEST(CliCommandLine, RefusesASearchOfNothing) {
    const char* const kOff = "--local off searches nothing without --remote, --targets or --sweep";
    const char* const kRaw = "the --params text searches nothing";
    const std::pair<Args, const char*> cases[] = {
        {{"discover", "--local", "off"}, kOff},
        {{"discover", "--local=off", "--unicast", "--timeout", "500", "--parallel", "4"}, kOff},
        {{"list", "--local", "off", "MODEL=X"}, kOff},
        {{"watch", "--local", "off", "--rounds", "2"}, kOff},
        {{"configure", "--local", "off", "--mac", "0004001a2b3c", "--dhcp"}, kOff},
        {{"discover", "--local", "off", "--targets", "comments.txt"}, kOff},
        {{"discover", "--local", "off", "--targets", "empty.txt"}, kOff},
        // The plug-in searches its local subnets only for a LocalSubnets value of exactly 1, and
        // a RemoteSubnets value adds an entry only for each ";".
        {{"discover", "--params", "<UNICAST>1</UNICAST>"}, kRaw},
        {{"discover", "--params", "--help"}, kRaw},
        {{"discover", "--params", "<LocalSubnets>0</LocalSubnets>"}, kRaw},
        {{"discover", "--params", "<LocalSubnets>yes</LocalSubnets>"}, kRaw},
        {{"discover", "--params", "<LocalSubnets> 1</LocalSubnets>"}, kRaw},
        {{"discover", "--params", "<LocalSubnets>1"}, kRaw},
        {{"discover", "--params", "</LocalSubnets>1<LocalSubnets>"}, kRaw},
        {{"discover", "--params", "<localsubnets>1</localsubnets>"}, kRaw},
        {{"discover", "--params", "<RemoteSubnets></RemoteSubnets>"}, kRaw},
        {{"discover", "--params", "<RemoteSubnets>10.1.2.0:255.255.255.0</RemoteSubnets>"}, kRaw},
        {{"discover", "--params", "<RemoteSubnets>10.1.2.0:255.255.255.0;"}, kRaw},
        {{"list", "--params", "<LocalSubnets>0</LocalSubnets><RemoteSubnets></RemoteSubnets>", "MODEL=X"}, kRaw},
        {{"watch", "--params", "<TIMEOUT>500</TIMEOUT>"}, kRaw},
        {{"discover", "--params", "<SWEEP>!10.1.2.0/24;</SWEEP>"}, kRaw},  // every host left out
        {{"discover", "--params", "<SWEEP>10.1.2.7;!10.1.2.0/24</SWEEP><LocalSubnets>0</LocalSubnets>"}, kRaw},
    };
    // One file holds comments and blank lines, the other nothing at all. Both give no target, so
    // naming such a file does not count as having something to search.
    const std::map<std::string, std::string> files = {{"comments.txt", "# none yet\n\n   # indented\n"},
                                                      {"empty.txt", ""}};
    for (const auto& c : cases) {
        // The lookup uses at(), which throws std::out_of_range for a path that is not in the map.
        // The helper does not catch that type, so a mistyped file name in a row fails the test
        // instead of passing as an empty file.
        expectUsageError(c.first, c.second, [&](const std::string& path) { return files.at(path); });
    }
}

// The limit is 65534 hosts, exactly those of a /16: 65536 addresses without the first and the
// last. A /15 has 131070 and needs the option.
TEST(CliCommandLine, ASweepLargerThanASixteenNeedsAllowLarge) {
    const Invocation sixteen = commandLine::parse({"discover", "--sweep", "10.7.0.0/16"});
    // The range must appear as one block. Its hosts are not written out, so the length of the text
    // does not depend on the size of the range.
    EXPECT_NE(sixteen.parameters.find("<SWEEP>10.7.0.0/16;</SWEEP>"), std::string::npos);
    // The swept range must not turn up as a subnet as well, for it would then also be asked at its
    // broadcast address.
    EXPECT_EQ(sixteen.parameters.find("RemoteSubnets"), std::string::npos);
    // The option may come after the range.
    const Invocation fifteen = commandLine::parse({"watch", "--sweep", "10.6.0.0/15", "--allow-large"});
    // Here --allow-large follows the range it permits, which works just when the host count is
    // checked after all options have been read. The row uses watch, so the rule is seen to hold
    // beyond discover.
    EXPECT_NE(fifteen.parameters.find("<SWEEP>10.6.0.0/15;</SWEEP>"), std::string::npos);
}

// Covers both what the entries of a file become and when the files are read. Entries from --remote
// and --targets share one list in the order of the command line, so the contents of a file land
// between the options around it.
TEST(CliCommandLine, ReadsTargetsFiles) {
    // The files vary what a reader has to strip: a byte order mark, CRLF line ends, leading blanks
    // and tabs, comments after an entry, and a last line without a newline. In bom.txt the literal
    // is split after \xBF on purpose of syntax: a hexadecimal escape takes all hex digits that
    // follow, so the 10 of the address would otherwise become part of it.
    const std::map<std::string, std::string> files = {
        {"t.txt", "# lab targets\n10.1.2.0/24\n\n  10.1.3.0:255.255.255.0  # subnet B\r\n172.31.228.11\n"
                  "\t# indented comment\n192.168.7.0:25"},
        {"bom.txt", "\xEF\xBB\xBF" "10.9.0.0/16\n"},
        {"crlf.txt", "10.1.2.3\r\n10.1.2.4\r\n"},
        {"sweep.txt", "10.1.2.3\nsweep 10.1.5.0/30  # behind the router\n"},
        {"sweeps.txt", "sweep 10.1.5.3/30\n\tsweep\t10.0.0.0:255.128.0.0\n"},
    };
    // Records each path handed to the reader. The lambda below captures it by reference, so it
    // must outlive the lambda and be emptied between rows.
    std::vector<std::string> read;
    const commandLine::FileReader readFile = [&](const std::string& path) {
        // Noted before the lookup, so that a path missing from the map is on record even though
        // at() then throws.
        read.push_back(path);
        return files.at(path);
    };
    const std::string t = "10.1.2.0:255.255.255.0;10.1.3.0:255.255.255.0;172.31.228.11:255.255.255.255;"
                          "192.168.7.0:255.255.255.128;";
    const std::string off = "<LocalSubnets>0</LocalSubnets>";
    const std::string on = "<LocalSubnets>1</LocalSubnets>";
    struct TargetsCase {
        Args args;
        std::string parameters;
        // The paths in the order of reading, repeats included. A file given twice is expected
        // twice, here and as entries in the text, so neither the reading nor the entries are
        // merged.
        std::vector<std::string> read;
    };
    const TargetsCase cases[] = {
        {{"discover", "--local", "off", "--targets", "t.txt"}, off + "<RemoteSubnets>" + t + "</RemoteSubnets>" + kDefaultPasses,
         {"t.txt"}},
        // With --remote, in the order given; a file may be given twice.
        {{"discover", "--remote", "10.0.0.1", "--targets", "t.txt", "--remote=10.0.0.2", "--targets=crlf.txt"},
         on + "<RemoteSubnets>10.0.0.1:255.255.255.255;" + t +
             "10.0.0.2:255.255.255.255;10.1.2.3:255.255.255.255;10.1.2.4:255.255.255.255;</RemoteSubnets>" +
             kDefaultPasses,
         {"t.txt", "crlf.txt"}},
        {{"list", "--targets", "bom.txt", "--local", "off", "--targets", "bom.txt", "MODEL=X"},
         off + "<RemoteSubnets>10.9.0.0:255.255.0.0;10.9.0.0:255.255.0.0;</RemoteSubnets>" + kDefaultPasses,
         {"bom.txt", "bom.txt"}},
        {{"watch", "--local", "off", "--targets", "crlf.txt", "--unicast", "--parallel", "1"},
         off + "<RemoteSubnets>10.1.2.3:255.255.255.255;10.1.2.4:255.255.255.255;</RemoteSubnets><UNICAST>1</UNICAST>"
               "<QUERIES>2</QUERIES>",
         {"crlf.txt"}},
        // A sweep line: its range into SWEEP, the file's other entries into RemoteSubnets.
        {{"discover", "--targets", "sweep.txt", "--unicast"},
         off + "<RemoteSubnets>10.1.2.3:255.255.255.255;</RemoteSubnets><SWEEP>10.1.5.0/30;</SWEEP>"
               "<UNICAST>1</UNICAST><QUERIES>2</QUERIES><RATE>2000</RATE><PARALLEL>1024</PARALLEL>",
         {"sweep.txt"}},
        {{"discover", "--targets", "sweeps.txt", "--sweep", "10.1.6.0/31", "--allow-large"},
         off + "<SWEEP>10.1.5.0/30;10.0.0.0/9;10.1.6.0/31;</SWEEP><QUERIES>2</QUERIES><RATE>2000</RATE>"
               "<PARALLEL>1024</PARALLEL>",
         {"sweeps.txt"}},
        {{"configure", "--local", "off", "--targets", "crlf.txt", "--mac", "0004001a2b3c", "--dhcp"},
         off + "<RemoteSubnets>10.1.2.3:255.255.255.255;10.1.2.4:255.255.255.255;</RemoteSubnets>" + "<PARALLEL>64</PARALLEL>",
         {"crlf.txt"}},
    };
    for (const TargetsCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // The log is shared by all rows. Without this the second row would also see the file read
        // by the first.
        read.clear();
        try {
            EXPECT_EQ(commandLine::parse(c.args, readFile).parameters, c.parameters);
        } catch (const UsageError& error) {
            // A refusal is turned into an ordinary failure here. Left uncaught, it would end the
            // test at the first such row.
            ADD_FAILURE() << "usage error: " << error.what();
        }
        // Stands outside the try block, so the order of reading is checked even when parse has
        // refused the line.
        EXPECT_EQ(read, c.read);
    }
}

TEST(CliCommandLine, RefusesWrongTargetsNamingTheLine) {
    const std::map<std::string, std::string> files = {
        {"bad.txt", "10.1.2.0/24\n# fine\n10.1.2.0/33\n10.1.4.0/24\n"},
        {"names.txt", "\n\nprinter7.example/24\n"},  // a host name is one host
        {"numbers.txt", "10.1.2.300\n"},              // no name: its last label holds no letter
        {"sweep.txt", "sweep 10.1.2.0/24\nsweep\n"},
        {"sweepname.txt", "sweep printer7\n"},
        {"exclude.txt", "sweep 10.1.2.0/24\nexclude 10.1.2.0/33\n"},
        {"glued.txt", "sweep10.1.2.0/24\n"},
        {"two.txt", "10.1.2.0/24 10.1.3.0/24\n"},
        {"last.txt", "10.1.2.0/24\r\n10.1.2.256"},
        {"ok.txt", "10.1.2.0/24\n"},
    };
    // Returns the text of a known file and throws std::out_of_range for any other name, which no
    // caller here takes for a usage error.
    const commandLine::FileReader readFile = [&](const std::string& path) { return files.at(path); };
    // Two rows may share one command line. Each looks for one part of the message, so the place
    // and the quoted value of the same error are checked separately.
    const std::pair<Args, const char*> cases[] = {
        {{"discover", "--targets", "bad.txt"}, "bad.txt:3: a target is ADDR/MASK, ADDR:MASK or ADDR in dotted decimal"},
        {{"discover", "--targets", "bad.txt"}, "not '10.1.2.0/33'"},
        {{"list", "--targets", "names.txt"}, "names.txt:3: a target is"},
        {{"list", "--targets", "numbers.txt"}, "numbers.txt:1: a target is"},
        {{"list", "--targets", "sweep.txt"}, "sweep.txt:2: sweep takes a range ADDR/MASK, ADDR:MASK, A.B.C.D-E or "
                                             "A.B.C.D-W.X.Y.Z, not ''"},
        {{"list", "--targets", "sweepname.txt"}, "sweepname.txt:1: sweep takes a range"},
        {{"list", "--targets", "exclude.txt"}, "exclude.txt:2: exclude takes ADDR, a range"},
        {{"list", "--targets", "glued.txt"}, "glued.txt:1: a target is"},
        {{"watch", "--targets", "two.txt"}, "two.txt:1: a target is"},
        {{"configure", "--mac", "0004001a2b3c", "--dhcp", "--targets", "last.txt"}, "last.txt:2: a target is"},
        {{"discover", "--targets", ""}, "--targets needs a file name"},
        {{"discover", "--targets"}, "--targets needs a value"},
        {{"discover", "--targets", "ok.txt", "--params", "<LocalSubnets>1</LocalSubnets>"}, "--params cannot be combined"},
        {{"discover", "--params", "<LocalSubnets>1</LocalSubnets>", "--targets", "ok.txt"}, "--params cannot be combined"},
    };
    // The reader is passed even for rows that fail before a file is opened, such as an empty file
    // name. The line after this loop leaves it out to test that case by itself.
    for (const auto& c : cases) expectUsageError(c.first, c.second, readFile);
    // Without a way to read files, a file is not taken for an empty one.
    expectUsageError({"discover", "--targets", "ok.txt"}, "--targets cannot read files here");
}

// A usage error names the value it refuses as a table cell on a console shows it, cut to its
// first 200 characters: a line of a targets file or a value may come from anywhere, and it must
// neither act on the terminal nor fill it.
TEST(CliCommandLine, ABadValueIsNamedCutAndEscaped) {
    // Exactly the longest value that is shown whole. One more character, as in a200 + "z", brings
    // the cut and the note with the count of 201.
    const std::string a200(200, 'a');
    // 32 shifted left by 20 is 33554432 characters, the count that the message must name. A single
    // line of this size shows that the message does not grow with the value.
    const std::string b32m(32u << 20, 'b');
    std::string u300;
    // The letter takes two bytes in UTF-8, so this makes 300 characters in 600 bytes. Counting
    // bytes would cut after 100 letters and report 600.
    for (int i = 0; i < 300; ++i) u300 += "\xc3\xbc";  // ü
    // The first 200 of those characters, 400 bytes. It is the expected start for two inputs: the
    // UTF-8 value and the file of single 0xFC bytes. Those bytes are not valid UTF-8, so each
    // counts as one character and is shown as the letter with that code.
    std::string u200;
    for (int i = 0; i < 200; ++i) u200 += "\xc3\xbc";
    // The files carry the awkward bytes into each kind of entry, target, sweep and exclude, since
    // each has a message of its own that quotes the value.
    const std::map<std::string, std::string> files = {
        {"esc.txt", "10.1.2.0/24\n10.1.2.0/24\x1b]0;t\x07\xe2\x80\xae\n"},
        {"long.txt", "10.1.2.0/24\n" + b32m + "\n"},
        {"latin1.txt", std::string(300, '\xfc') + "\n"},
        {"sweep.txt", "sweep 10.1.2.0\x1b[2J\n"},
        {"ranges.txt", "10.1.2.0/24\nsweep 10.1.2.0\\24\nexclude 10.1.2.\\9\n"},
        {"exclude.txt", "exclude 10.1.2.\\9\n"},
    };
    const commandLine::FileReader readFile = [&](const std::string& path) { return files.at(path); };
    struct ValueCase {
        Args args;
        std::string named;  // the value as the message names it, and what follows it
    };
    const ValueCase cases[] = {
        {{"discover", "--timeout", "5\x1b[2J"}, "not '5\\x1b[2J'"},
        {{"discover", "--remote", "10.1.2.0\x07"}, "not '10.1.2.0\\x07'"},
        {{"discover", "--local", "o\\ff"}, "not 'o\\x5cff'"},
        {{"discover", "--local", "on\r\nfake"}, "not 'on\\x0d\\x0afake'"},
        {{"discover", "--sweep", "10.1.2.0\xe2\x81\xa6"}, "not '10.1.2.0\\u2066'"},
        {{"discover", "--targets", "esc.txt"}, "esc.txt:2: a target is"},
        {{"discover", "--targets", "esc.txt"}, "not '10.1.2.0/24\\x1b]0;t\\x07\\u202e'"},
        {{"discover", "--targets", "sweep.txt"}, "not '10.1.2.0\\x1b[2J'"},
        // The forms of targets beside subnets: ranges, exclusions and host names.
        {{"discover", "--targets", "ranges.txt"}, "ranges.txt:2: sweep takes a range"},
        {{"discover", "--targets", "ranges.txt"}, "not '10.1.2.0\\x5c24'"},
        {{"discover", "--targets", "exclude.txt"}, "exclude.txt:1: exclude takes"},
        {{"discover", "--targets", "exclude.txt"}, "not '10.1.2.\\x5c9'"},
        {{"discover", "--exclude", "o\\ff"}, "not 'o\\x5cff'"},
        {{"discover", "--sweep", a200 + "z"}, "not '" + a200 + "'... (201 characters, the first 200 shown)"},
        {{"discover", "--remote", "printer\\7"}, "not 'printer\\x5c7'"},
        {{"register", "--add", "x\\y"}, "--add takes"},
        {{"register", "--add", "x\\y"}, "not 'x\\x5cy'"},
        {{"register", "--remove", a200 + "z"}, "not '" + a200 + "'... (201 characters, the first 200 shown)"},
        {{"discover", "--local", a200}, "not '" + a200 + "'"},  // 200 characters: whole
        {{"discover", "--local", a200 + "z"}, "not '" + a200 + "'... (201 characters, the first 200 shown)"},
        {{"discover", "--targets", "long.txt"},
         "long.txt:2: a target is ADDR/MASK, ADDR:MASK or ADDR in dotted decimal (the mask dotted or as a prefix "
         "length 1 to 32) or a host name, sweep RANGE or exclude ADDR|RANGE|BLOCK, not '" +
             std::string(200, 'b') + "'... (33554432 characters, the first 200 shown)"},
        // Characters, not bytes: UTF-8 text by its code points, other bytes one by one.
        {{"discover", "--local", u300}, "not '" + u200 + "'... (300 characters, the first 200 shown)"},
        {{"discover", "--targets", "latin1.txt"}, "not '" + u200 + "'... (300 characters, the first 200 shown)"},
        {{"watch", "--gone", "\xc2\x9b" "1"}, "not '\\xc2\\x9b1'"},
        {{"configure", "--mac", "00:04\x1b", "--dhcp"}, "not '00:04\\x1b'"},
        {{"configure", "--mac", "000400a112c3", "--port", "\x07", "--dhcp"}, "not '\\x07'"},
        {{"configure", "--mac", "000400a112c3", "--address", "10.1.2.3\xef\xbb\xbf"}, "not '10.1.2.3\\ufeff'"},
        {{"configure", "--mac", "000400a112c3", "--address", "10.1.2.3", "--mask", "\xe2\x80\x8b"}, "not '\\u200b'"},
        {{"list", "NAME\x1b"}, "a filter is TAG=VALUE, not 'NAME\\x1b'"},
        {{"list", "<A\x1b>=1"}, "cannot hold '<' or '>': '<A\\x1b>'"},
        {{"list", "A\x07=</A\x07>"}, "the value of A\\x07 cannot hold </A\\x07>"},
        {{"list", "A\x07=1", "A\x07=2"}, "the filter names A\\x07 twice"},
        {{"list", "MACUAA=00\x1b"}, "not '00\\x1b'"},
        {{"discover", "--columns", "A,\x1b,"}, "not 'A,\\x1b,'"},
        {{"discover", "--columns", "\x1b,\x1b"}, "--columns names \\x1b twice"},
        {{"resolve", "a", "b\x1b"}, "not also 'b\\x1b'"},
        {{"register", "--show", "x\xf3\xa0\x81\x81"}, "takes no operand 'x\\U000e0041'"},
        {{"discover", "--x\x1b"}, "unknown option --x\\x1b"},
    };
    for (const ValueCase& c : cases) {
        // At most 300 bytes of the arguments go into the trace, enough to tell the rows apart when
        // an argument is itself several hundred bytes long.
        SCOPED_TRACE(joined(c.args).substr(0, 300));
        try {
            // The result is dropped, since a return of any kind is already the failure reported on
            // the next line.
            commandLine::parse(c.args, readFile);
            ADD_FAILURE() << "parsed";
        } catch (const UsageError& error) {
            const std::string message = error.what();
            // The failure output is cut too. If the shortening ever failed, the message for
            // long.txt would otherwise write 32 MiB into the test log.
            EXPECT_NE(message.find(c.named), std::string::npos) << message.substr(0, 1000);
            // A bound in bytes on the whole message. It leaves room for 200 two-byte characters
            // and the text around them, but not for an uncut value.
            EXPECT_LE(message.size(), 1000u);
            // Finding the escaped form does not prove that the raw byte is absent, so the message
            // is searched for the controls as well. A line feed or carriage return counts, as it
            // could fake a further line of output.
            for (const char control : {'\x1b', '\x07', '\r', '\n'}) EXPECT_EQ(message.find(control), std::string::npos);
            // The same for U+202E, which reverses the direction of the text after it. In UTF-8 it
            // has three bytes, so it is searched for as a string and not as a single character.
            EXPECT_EQ(message.find("\xe2\x80\xae"), std::string::npos);
        }
    }
    // Kept apart from the table because the whole message is compared here, not a part of it.
    try {
        commandLine::parse({"frob\x1bnicate"});
        ADD_FAILURE() << "parsed";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), "unknown subcommand 'frob\\x1bnicate'");
    }
}

// Targets as an administrator names them: ranges, addresses left out, a file that mixes sweeps
// with subnets, each handed to the plug-in in the element that searches it as it says.
TEST(CliCommandLine, TakesRangesExclusionsAndMixedTargetFiles) {
    // mixed.txt holds all the forms at once: a subnet, a sweep with a short range, single and
    // ranged exclusions, and a bare address. Its lines must come out sorted into two elements,
    // RemoteSubnets and SWEEP, with the order of the file kept within each. only.txt has an
    // exclusion but no sweep.
    const std::map<std::string, std::string> files = {
        {"mixed.txt", "# a subnet at its broadcast address, a sweep host by host\n172.31.228.0/22\n"
                      "sweep 10.231.1.100-110   # the printers' block\nexclude 10.231.1.105\n10.231.2.7\n"
                      "\texclude\t10.231.1.108-10.231.1.109\n"},
        {"only.txt", "exclude 10.9.9.9\n10.1.3.0/24\n"},
    };
    const commandLine::FileReader readFile = [&](const std::string& path) { return files.at(path); };
    const std::string off = "<LocalSubnets>0</LocalSubnets>";
    // The defaults once a range is swept. Rows without a sweep spell out QUERIES 2 and PARALLEL 64
    // instead, with no RATE.
    const std::string paced = "<QUERIES>2</QUERIES><RATE>2000</RATE><PARALLEL>1024</PARALLEL>";
    struct RangeCase {
        Args args;
        std::string parameters;
    };
    const RangeCase cases[] = {
        {{"discover", "--sweep", "10.1.2.10-50"}, off + "<SWEEP>10.1.2.10-10.1.2.50;</SWEEP>" + paced},
        {{"discover", "--sweep", "10.1.2.250-10.1.3.5"}, off + "<SWEEP>10.1.2.250-10.1.3.5;</SWEEP>" + paced},
        {{"discover", "--sweep", "010.1.2.10-050/24"}, off + "<SWEEP>10.1.2.10-10.1.2.50/24;</SWEEP>" + paced},
        {{"discover", "--sweep", "10.1.2.10-10.1.2.10:255.255.255.0"}, off + "<SWEEP>10.1.2.10-10.1.2.10/24;</SWEEP>" + paced},
        {{"discover", "--sweep", "10.1.2.0/24", "--exclude", "10.1.2.7", "--exclude=10.1.2.100-120", "--exclude",
          "10.1.2.70/28", "--exclude", "10.1.2.128:255.255.255.192"},
         off + "<SWEEP>10.1.2.0/24;!10.1.2.7;!10.1.2.100-10.1.2.120;!10.1.2.64/28;!10.1.2.128/26;</SWEEP>" + paced},
        // The computer's own subnets join a sweep when asked for, and subnets beside it keep their
        // broadcast addresses: no --unicast needed.
        {{"discover", "--sweep", "10.1.2.0/24", "--local", "on"},
         "<LocalSubnets>1</LocalSubnets><SWEEP>10.1.2.0/24;</SWEEP>" + paced},
        {{"discover", "--sweep", "10.1.2.0/24", "--remote", "10.1.3.0/24"},
         off + "<RemoteSubnets>10.1.3.0:255.255.255.0;</RemoteSubnets><SWEEP>10.1.2.0/24;</SWEEP>" + paced},
        {{"discover", "--targets", "mixed.txt"},
         off + "<RemoteSubnets>172.31.228.0:255.255.252.0;10.231.2.7:255.255.255.255;</RemoteSubnets>"
               "<SWEEP>10.231.1.100-10.231.1.110;!10.231.1.105;!10.231.1.108-10.231.1.109;</SWEEP>" + paced},
        // A target whose query reaches only left-out addresses is left out; one that an exclusion
        // does not touch stays, and without a range no SWEEP is sent.
        {{"discover", "--local", "off", "--remote", "10.1.2.7", "--remote", "10.1.3.0/24", "--exclude", "10.1.2.0/24"},
         off + "<RemoteSubnets>10.1.3.0:255.255.255.0;</RemoteSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>"},
        {{"discover", "--local", "off", "--remote", "10.1.2.0/25", "--remote", "10.1.3.9", "--exclude", "10.1.2.0/24"},
         off + "<RemoteSubnets>10.1.3.9:255.255.255.255;</RemoteSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>"},
        {{"discover", "--local", "off", "--targets", "only.txt"},
         off + "<RemoteSubnets>10.1.3.0:255.255.255.0;</RemoteSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>"},
        // With --unicast an entry's query goes to its own address alone.
        {{"discover", "--local", "off", "--unicast", "--remote", "10.1.2.7/24", "--remote", "10.1.2.8/24", "--exclude",
          "10.1.2.8"},
         off + "<RemoteSubnets>10.1.2.7:255.255.255.0;</RemoteSubnets><UNICAST>1</UNICAST><QUERIES>2</QUERIES>"
               "<PARALLEL>64</PARALLEL>"},
        // Hosts are counted as the plug-in counts them: once, however many ranges hold them, and
        // --allow-large looks at the hosts left after the exclusions.
        {{"discover", "--sweep", "10.0.0.0/16", "--sweep", "10.0.0.0/17"},
         off + "<SWEEP>10.0.0.0/16;10.0.0.0/17;</SWEEP>" + paced},
        {{"discover", "--sweep", "10.0.0.0/15", "--exclude", "10.1.0.0/16", "--exclude", "10.0.255.255"},
         off + "<SWEEP>10.0.0.0/15;!10.1.0.0/16;!10.0.255.255;</SWEEP>" + paced},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        try {
            const Invocation invocation = commandLine::parse(c.args, readFile);
            // The text is complete straight after parsing, because all targets in these rows are
            // numeric and nothing has to be looked up first.
            EXPECT_EQ(invocation.parameters, c.parameters);
            // Guards against a range or an exclusion being taken for a host name, which would put
            // off part of the work until names are resolved.
            EXPECT_TRUE(invocation.hostNames.empty());
        } catch (const UsageError& error) {
            ADD_FAILURE() << "usage error: " << error.what();
        }
    }
}

// A host name is one host; the plug-in resolves it once it is loaded, so the text is made then.
TEST(CliCommandLine, KeepsHostNamesForThePluginToResolve) {
    // Names stand beside a comment, end in a dot and share the file with a sweep. The spelling is
    // kept as given, capitals and final dot included, because the addresses are later looked up by
    // that same text.
    const std::map<std::string, std::string> files = {
        {"names.txt", "PRINT-SRV.corp.example   # the front desk\nprinter_7.\nsweep 10.1.5.0/30\n"},
    };
    const commandLine::FileReader readFile = [&](const std::string& path) { return files.at(path); };
    // The four fields follow the two steps: the arguments go into parse, which must give the
    // names, and the addresses go into parameterText, which must give the text.
    struct NameCase {
        Args args;
        // Each name is listed once, with the place where it first appeared: the option, or the
        // file and line.
        std::vector<std::pair<std::string, std::string>> names;  // name, where it was given
        ResolvedNames addresses;
        std::string parameters;
    };
    const std::string tail = "<QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>";
    const NameCase cases[] = {
        {{"discover", "--local", "off", "--remote", "printer7", "--remote", "10.1.2.3", "--remote", "printer7"},
         {{"printer7", "--remote"}},
         {{"printer7", 0x0A010209u}},
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.9:255.255.255.255;10.1.2.3:255.255.255.255;"
         "10.1.2.9:255.255.255.255;</RemoteSubnets>" + tail},
        {{"list", "--targets", "names.txt", "--remote", "x1", "MODEL=X"},
         {{"PRINT-SRV.corp.example", "names.txt:1"}, {"printer_7.", "names.txt:2"}, {"x1", "--remote"}},
         {{"PRINT-SRV.corp.example", 0xAC1FE40Bu}, {"printer_7.", 0xAC1FE40Cu}, {"x1", 0x0A000001u}},
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>172.31.228.11:255.255.255.255;172.31.228.12:255.255.255.255;"
         "10.0.0.1:255.255.255.255;</RemoteSubnets><SWEEP>10.1.5.0/30;</SWEEP><QUERIES>2</QUERIES><RATE>2000</RATE>"
         "<PARALLEL>1024</PARALLEL>"},
        // An exclusion applies to a name by its address.
        {{"watch", "--local", "off", "--remote", "a.example", "--remote", "b.example", "--exclude", "10.7.0.0/16"},
         {{"a.example", "--remote"}, {"b.example", "--remote"}},
         {{"a.example", 0x0A070001u}, {"b.example", 0x0A080001u}},
         "<LocalSubnets>0</LocalSubnets><RemoteSubnets>10.8.0.1:255.255.255.255;</RemoteSubnets>" + tail},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        try {
            const Invocation invocation = commandLine::parse(c.args, readFile);
            std::vector<std::pair<std::string, std::string>> names;
            // Copied into plain pairs so that one EXPECT_EQ compares the names, their places and
            // their order, and can print both lists when they differ.
            for (const HostName& host : invocation.hostNames) names.emplace_back(host.name, host.where);
            EXPECT_EQ(names, c.names);
            // The second step: the search kept in the invocation builds the text once the
            // addresses are known.
            EXPECT_EQ(invocation.search.parameterText(c.addresses), c.parameters);
        } catch (const UsageError& error) {
            ADD_FAILURE() << "usage error: " << error.what();
        }
    }
    const std::pair<const char*, bool> forms[] = {
        {"printer7", true},     {"PRINT-SRV.corp.example", true}, {"printer_7", true},   {"a.b.c.", true},
        {"x", true},            {"10.1.2.x", true},               {"7printers", true},   {"-printer", false},
        {"printer-", false},    {"a..b", false},                  {"10.1.2.300", false}, {"1234", false},
        {"printer 7", false},   {"printer7:24", false},           {"print\xc3\xa9r", false}, {".", false},
        {"a.-b", false},        {"a.1", false},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.first);
        // A new list for each row, as the count checked below would otherwise include the names of
        // earlier rows.
        TargetList targets;
        EXPECT_EQ(targets.addTarget(form.first, "--remote"), form.second);
        // A refused text must leave the list as it was, with no half-added name. An accepted one
        // must have been kept as a name and not as a numeric address.
        EXPECT_EQ(targets.names().size(), form.second ? 1u : 0u);
    }
    // This list is shared by the four checks after it, so they also show that a refusal does not
    // keep later names from being added.
    TargetList lengths;
    // 63 characters is the longest label, so the next line fails with one more although the name
    // as a whole is short.
    EXPECT_TRUE(lengths.addTarget(std::string(63, 'a') + ".example", "--remote"));
    EXPECT_FALSE(lengths.addTarget(std::string(64, 'a') + ".example", "--remote"));
    // The loop adds ten characters at a time and stops at 250, that is 25 labels of nine letters
    // with their dots. Four more letters make 254, one too many, and three make 253, the longest
    // name taken.
    std::string longest;
    while (longest.size() < 250) longest += "abcdefghi.";
    EXPECT_FALSE(lengths.addTarget(longest + "abcd", "--remote"));  // 254 characters
    EXPECT_TRUE(lengths.addTarget(longest + "abc", "--remote"));
}

// The value of MACUAA is rewritten to twelve lower-case digits, so that users can paste an address
// in the notation they have. The tag is matched exactly: macuaa and SERIAL are other tags, and
// their values pass through unchanged even when they look like such an address.
TEST(CliCommandLine, TakesMacAddressesInFiltersInAnyForm) {
    // Three notations are accepted besides plain digits: pairs separated by colons, pairs
    // separated by hyphens, and groups of four separated by dots. Upper and lower case may be
    // mixed within one value, as in 0004.00A1.12c3.
    const std::pair<Args, const char*> accepted[] = {
        {{"list", "MACUAA=000400a112c3"}, "<MACUAA>000400a112c3</MACUAA>"},
        {{"list", "MACUAA=000400A112C3"}, "<MACUAA>000400a112c3</MACUAA>"},
        {{"list", "MACUAA=00:04:00:A1:12:C3"}, "<MACUAA>000400a112c3</MACUAA>"},
        {{"list", "MACUAA=00-04-00-a1-12-c3", "ADAPTERPORT=2"}, "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>2</ADAPTERPORT>"},
        {{"list", "MODEL=X", "MACUAA=0004.00A1.12c3"}, "<MODEL>X</MODEL><MACUAA>000400a112c3</MACUAA>"},
        {{"watch", "MACUAA=0004.00a1.a001"}, "<MACUAA>000400a1a001</MACUAA>"},
        // An empty value still matches a record without the tag; other tags are taken as typed.
        {{"list", "MACUAA="}, "<MACUAA></MACUAA>"},
        {{"list", "macuaa=00:04:00:A1:12:C3"}, "<macuaa>00:04:00:A1:12:C3</macuaa>"},
        {{"list", "SERIAL=0004.00a1.a001"}, "<SERIAL>0004.00a1.a001</SERIAL>"},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(joined(c.first));
        const std::optional<Invocation> invocation = parseAccepted(c.first);
        // The filter is read through the optional, so a refused line must not get as far as the
        // comparison.
        if (invocation) {
            EXPECT_EQ(invocation->filter, c.second);
        }
    }
    const char* const kMac = "MACUAA takes a MAC address: twelve hexadecimal digits";
    // Each value breaks one rule: 11 or 13 digits, a letter that is no hex digit, two kinds of
    // separator, a separator too many or in the wrong place, groups of the wrong size for their
    // separator, or a blank at either end. Blanks are not trimmed, so a quoted argument with one
    // is refused.
    for (const char* value : {"000400a112c", "000400a112c30", "000400a112g3", "00:04:00:a1:12-c3", "00:04:00:a1:12:c3:",
                              "00.04.00.a1.12.c3", "0004:00a1:12c3", "0004-00a1-12c3", "0004.00a1.12c3.",
                              ".0004.00a1.12c", "0004..00a1.12c", "0:04:00:a1:12:c3:", " 000400a112c3",
                              "000400a112c3 "}) {
        // The prefix is made a std::string first, since two character pointers cannot be added.
        expectUsageError({"list", std::string("MACUAA=") + value}, kMac);
    }
    // The same check under watch, where a word that is no address at all must get the same
    // message.
    expectUsageError({"watch", "MACUAA=printer"}, kMac);
}

// --columns and --csv-raw: the columns in the order given, cells with or without the guard.
TEST(CliCommandLine, ReadsColumnsAndRawCsv) {
    // Expected output settings of one line. Two fields describe CSV: --csv and --csv-raw both give
    // the format Csv and differ in csvRaw alone.
    struct ColumnsCase {
        Args args;
        OutputFormat format;
        bool csvRaw;
        // In the order given on the command line, which is the order wanted in the output. Empty
        // when --columns is not used.
        std::vector<std::string> columns;
    };
    const OutputFormat T = OutputFormat::Table;
    const OutputFormat C = OutputFormat::Csv;
    const OutputFormat X = OutputFormat::Xlsx;
    // Column names are split at the commas and otherwise left alone: they are not trimmed, not
    // changed in case and not compared with a list of known tags, so NOSUCHTAG and " B" are
    // accepted. The rows with --xlsx show that --columns works for a workbook as well.
    const ColumnsCase cases[] = {
        {{"discover"}, T, false, {}},
        {{"discover", "--csv"}, C, false, {}},
        {{"discover", "--csv-raw"}, C, true, {}},
        {{"discover", "--columns", "MODEL"}, T, false, {"MODEL"}},
        {{"discover", "--columns", "PORTSTATUS,MACUAA,NOSUCHTAG"}, T, false, {"PORTSTATUS", "MACUAA", "NOSUCHTAG"}},
        {{"discover", "--columns=IPADDRESS,MACUAA", "--csv"}, C, false, {"IPADDRESS", "MACUAA"}},
        {{"list", "--csv-raw", "--columns", "B\xc3\xbcRO,macuaa", "A=1"}, C, true, {"B\xc3\xbcRO", "macuaa"}},
        {{"list", "--columns", "=A, B"}, T, false, {"=A", " B"}},  // names as they are, blanks included
        {{"discover", "--xlsx", "a.xlsx"}, X, false, {}},
        {{"list", "--columns", "SERIAL,MACUAA", "--xlsx=C:\\B\xc3\xbcro\\a b.xlsx", "A=1"}, X, false, {"SERIAL", "MACUAA"}},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const std::optional<Invocation> invocation = parseAccepted(c.args);
        if (!invocation) continue;
        EXPECT_EQ(invocation->format, c.format);
        EXPECT_EQ(invocation->csvRaw, c.csvRaw);
        // Compares the whole list, so a changed order, a lost blank or a missing name each fail
        // the row.
        EXPECT_EQ(invocation->columns, c.columns);
        // The rows carry no workbook name, so here it is checked that other formats leave the path
        // empty. The names themselves are compared in the loop that follows.
        if (c.format != X) {
            EXPECT_EQ(invocation->workbookPath, "");
        }
    }
    // The workbook's file name as given, UTF-8 and blanks included.
    for (const auto& named : {std::pair<Args, std::string>{{"discover", "--xlsx", "a.xlsx"}, "a.xlsx"},
                              {{"list", "--xlsx=C:\\B\xc3\xbcro\\a b.xlsx"}, "C:\\B\xc3\xbcro\\a b.xlsx"}}) {
        SCOPED_TRACE(joined(named.first));
        const std::optional<Invocation> invocation = parseAccepted(named.first);
        if (invocation) {
            EXPECT_EQ(invocation->workbookPath, named.second);
        }
    }
    // Five options exclude each other, --csv and --csv-raw among them although they lead to the
    // same format. --columns takes no empty name, so a comma at the start, at the end or doubled
    // is refused, and it does not go with --json or --raw. The subcommands watch, resolve and
    // configure each refuse some of these options with a message of their own.
    const ErrorCase errors[] = {
        {{"discover", "--columns"}, "--columns needs a value", "discover"},
        {{"discover", "--columns", ""}, "--columns takes tag names separated by commas", "discover"},
        {{"discover", "--columns", "A,,B"}, "--columns takes tag names separated by commas", "discover"},
        {{"discover", "--columns", "A,"}, "--columns takes tag names separated by commas", "discover"},
        {{"discover", "--columns", ",A"}, "--columns takes tag names separated by commas", "discover"},
        {{"discover", "--columns", "A,B,A"}, "--columns names A twice", "discover"},
        {{"discover", "--columns", "A", "--columns", "B"}, "--columns is given twice", "discover"},
        {{"discover", "--columns", "A", "--json"}, "--columns chooses the columns of the table and of --csv", "discover"},
        {{"list", "--raw", "--columns", "A"}, "--columns chooses the columns of the table and of --csv", "list"},
        {{"discover", "--csv", "--csv-raw"}, "--json, --raw, --csv, --csv-raw and --xlsx exclude each other", "discover"},
        {{"discover", "--csv-raw", "--csv-raw"}, "--csv-raw is given twice", "discover"},
        {{"discover", "--csv-raw=1"}, "--csv-raw takes no value", "discover"},
        {{"watch", "--columns", "A"}, "watch does not take --columns", "watch"},
        {{"watch", "--csv-raw"}, "watch does not take --csv-raw", "watch"},
        {{"discover", "--xlsx"}, "--xlsx needs a value", "discover"},
        {{"discover", "--xlsx", ""}, "--xlsx needs a file name", "discover"},
        {{"discover", "--xlsx", "a.xlsx", "--csv"}, "--json, --raw, --csv, --csv-raw and --xlsx exclude each other",
         "discover"},
        {{"discover", "--json", "--xlsx", "a.xlsx"}, "--json, --raw, --csv, --csv-raw and --xlsx exclude each other",
         "discover"},
        {{"discover", "--xlsx", "a.xlsx", "--xlsx", "b.xlsx"}, "--xlsx is given twice", "discover"},
        {{"watch", "--xlsx", "a.xlsx"}, "watch does not take --xlsx", "watch"},
        {{"resolve", "--xlsx", "a.xlsx", "host"}, "resolve does not take --xlsx", "resolve"},
        {{"configure", "--mac", "000400a112c3", "--dhcp", "--columns", "A"}, "configure does not take --columns",
         "configure"},
    };
    for (const ErrorCase& c : errors) {
        SCOPED_TRACE(joined(c.args));
        try {
            commandLine::parse(c.args);
            ADD_FAILURE() << "parsed";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            // All rows of this table name a subcommand, so a null is an error here without the
            // distinction made in RefusesBadUsage.
            ASSERT_NE(error.command(), nullptr);
            EXPECT_STREQ(error.command()->name, c.usageOf);
        }
    }
}

struct HelpCase {
    Args args;
    const char* command;  // null: the program's help
};

// A user who asks for help gets it even if the rest of the line is wrong, whether the mistake
// comes before or after --help. This ends where --help is no option: as the value of --timeout, or
// as an operand after "--", it is refused in RefusesBadUsage.
TEST(CliCommandLine, HelpWinsOverOtherMistakes) {
    // The subcommand decides which help is meant, on either side of the option: "--help discover"
    // and "discover --help" are the same. An unknown option before any subcommand, as in "--bogus
    // --help", leaves the program's own help.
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
        // Checked for each row, because a line parsed as an ordinary run would have the right
        // command too and differ in this flag alone.
        EXPECT_TRUE(invocation->help);
        if (c.command == nullptr) {
            // A null command together with help set is how the invocation asks for the program's
            // help, so code that reads the command has to look at the help flag first.
            EXPECT_EQ(invocation->command, nullptr);
        } else {
            ASSERT_NE(invocation->command, nullptr);
            EXPECT_STREQ(invocation->command->name, c.command);
        }
    }
}

// Used for addresses and for masks. In the mask table the number is the expected mask, and in both
// tables it has no meaning when valid is false.
struct AddressCase {
    const char* text;
    bool valid;
    std::uint32_t address;
};

// Four parts of one to three decimal digits, nothing before or after. Leading zeros do not change
// the base, so 010 is 10, but 0004 is refused for its four digits.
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
            // A caller may keep an earlier value in the variable: a refused text must not change
            // it, not even after some parts were read correctly.
            EXPECT_EQ(address, 0x12345678u);  // untouched
        }
    }
}

// A mask is either dotted, with its one bits together at the top, or a prefix length from 1 to 32:
// 24 gives 0xFFFFFF00 and 1 gives 0x80000000. Zero is refused in both forms. Unlike the parts of
// an address, a prefix length may not have a leading zero, so 024 is not accepted.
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
        // The mask is compared for accepted texts alone. What the variable holds after a refusal
        // is not laid down here, in contrast to the address test.
        if (c.valid) {
            EXPECT_EQ(mask, c.address);
        }
    }
}

}  // namespace
