/*
 * Runs whole command lines through runProgram against a ScriptedPlatform and checks the exit
 * status, what lands on standard output and standard error, and which calls were logged in which
 * order. A test sets up the platform first, with records, files, failure codes or message texts,
 * and inspects the log and the written files after the run. The log keeps growing over several
 * runs on one platform, so a test that compares it whole takes a new platform for each case or
 * clears it in between. The last test needs no platform and hands plain functions to
 * commands::runWalled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Commands.h"
#include "ProgramRun.h"
#include "JsonReader.h"
#include "ScriptedPlatform.h"
#include "CommandLine.h"
#include "CommandLineCases.h"
#include "ZipReader.h"

namespace {

using Log = std::vector<std::string>;

// Two ports of one adapter, so the MAC address alone does not tell the records apart. The second
// record carries the awkward values: a NAME with quotes, a backslash and the single byte 0xE9,
// which is not UTF-8 and is shown as the Latin-1 character, and a repeated NAME that only --raw
// prints. BROADCASTADDRESS appears in --raw and --json but is expected neither in the table nor in
// the CSV columns.
const std::vector<std::string> kRecords = {
    "<ADAPTERPORT>1</ADAPTERPORT><NAME>Front desk</NAME><MACUAA>000400a112c3</MACUAA><IPADDRESS>10.1.2.3</IPADDRESS>"
    "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>",
    "<ADAPTERPORT>2</ADAPTERPORT><NAME>Back \"office\"\\\xe9</NAME><NAME>again</NAME><MACUAA>000400a112c3</MACUAA>"
    "<IPADDRESS>10.1.2.3</IPADDRESS><SUBNETADDRESS>10.1.2.0</SUBNETADDRESS>"
    "<BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>",
};

// The Discover of --local off --remote 10.1.2.0/24: 64 passes at a time and two queries a pass unless --parallel and --queries say otherwise.
const std::string kDiscoverSubnet = "Discover <LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>";

// The needed size of kRecords: each text and its NUL.
std::string neededOfRecords() {
    // Gives the number as text, ready to be set into an "Enumerate N filter" entry. Two records of
    // 10 and 20 bytes would need 11 + 21 = 32. Since it is computed from kRecords, the expected
    // logs stay right when a record there is edited.
    std::size_t needed = 0;
    for (const std::string& record : kRecords) needed += record.size() + 1;
    return std::to_string(needed);
}

TEST(CliProgram, RunsOneSessionPerCommand) {
    struct SessionCase {
        Args args;
        Log log;
    };
    const std::string needed = neededOfRecords();
    // Enumerate is called twice, first with size 0 to learn the size and then with that size; the
    // blank at the end of the entry stands before an empty filter. The text of --params reaches
    // Discover unchanged, without the QUERIES and PARALLEL that the program adds to parameters it
    // builds itself, and its live line gives no estimate of the duration.
    const SessionCase cases[] = {
        {{"discover", "--local", "off", "--remote", "10.1.2.0/24", "--json"},
         {"load C:\\cvnt\\cvntncf.dll", "Initialize", "line discovering 0.0 s of about 2.0 s", kDiscoverSubnet,
          "line cleared", "Enumerate 0 ", "Enumerate " + needed + " ", "Uninitialize"}},
        {{"--dll", "D:\\other.dll", "discover", "--params", "<LocalSubnets>1</LocalSubnets><UNICAST>1</UNICAST>"},
         {"load D:\\other.dll", "Initialize", "line discovering: 1 subnet asked, 0.0 s", "Discover <LocalSubnets>1</LocalSubnets><UNICAST>1</UNICAST>", "line cleared",
          "Enumerate 0 ", "Enumerate " + needed + " ", "Uninitialize"}},
        // list runs the same discovery, then enumerates with the filter of its pairs.
        {{"list", "--local", "off", "--remote", "10.1.2.0/24", "MACUAA=000400a112c3", "ADAPTERPORT=2"},
         {"load C:\\cvnt\\cvntncf.dll", "Initialize", "line discovering 0.0 s of about 2.0 s",
          "Discover <LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;</RemoteSubnets>"
          "<QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>",
          "line cleared", "Enumerate 0 <MACUAA>000400a112c3</MACUAA><ADAPTERPORT>2</ADAPTERPORT>",
          "Enumerate " + needed + " <MACUAA>000400a112c3</MACUAA><ADAPTERPORT>2</ADAPTERPORT>", "Uninitialize"}},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ScriptedPlatform platform;
        platform.script.records = kRecords;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // The log is compared whole, so an extra call, a second session or a missing Uninitialize
        // fails the case as surely as a wrong order.
        EXPECT_EQ(platform.script.log, c.log);
    }
}

TEST(CliProgram, ReportsAFailedCallWithItsCodeAndText) {
    // A code of 0 lets that step succeed. Each case fails one step at most, and its log shows how
    // far the run got.
    struct FailureCase {
        const char* name;
        std::uint32_t loadCode;
        std::uint32_t initializeCode;
        std::uint32_t discoverCode;
        std::uint32_t enumerateCode;
        const char* message;
        Log log;
    };
    // What has to be undone depends on the step that failed. After a failed load or a failed
    // Initialize there is no session, so no Uninitialize may follow; after a failed Discover or
    // Enumerate there is one, and it must be ended. The live line is cleared before the error is
    // reported, so the message does not run into it.
    const FailureCase cases[] = {
        {"load", 126, 0, 0, 0, "cvnt: LoadLibraryExW(C:\\cvnt\\cvntncf.dll) failed with error 126: text of 126\n",
         {"load C:\\cvnt\\cvntncf.dll"}},
        // The system's text names the file as %1: the path fills it.
        {"load of a 32-bit DLL", 193, 0, 0, 0,
         "cvnt: LoadLibraryExW(C:\\cvnt\\cvntncf.dll) failed with error 193: C:\\cvnt\\cvntncf.dll is not a valid Win32 "
         "application.\n",
         {"load C:\\cvnt\\cvntncf.dll"}},
        {"Initialize", 0, 8, 0, 0, "cvnt: Initialize failed with error 8: text of 8\n",
         {"load C:\\cvnt\\cvntncf.dll", "Initialize"}},
        // A failed Discover still ends the session, after the live line is gone.
        {"Discover", 0, 0, 87, 0, "cvnt: Discover failed with error 87: text of 87\n",
         {"load C:\\cvnt\\cvntncf.dll", "Initialize", "line discovering 0.0 s of about 2.0 s", kDiscoverSubnet,
          "line cleared", "Uninitialize"}},
        {"Enumerate", 0, 0, 0, 87, "cvnt: Enumerate failed with error 87: text of 87\n",
         {"load C:\\cvnt\\cvntncf.dll", "Initialize", "line discovering 0.0 s of about 2.0 s", kDiscoverSubnet,
          "line cleared", "Enumerate 0 ", "Uninitialize"}},
        {"no system text", 0, 0, 4000, 0, "cvnt: Discover failed with error 4000\n",
         {"load C:\\cvnt\\cvntncf.dll", "Initialize", "line discovering 0.0 s of about 2.0 s", kDiscoverSubnet,
          "line cleared", "Uninitialize"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        platform.loadCode = c.loadCode;
        platform.script.initializeCode = c.initializeCode;
        platform.script.discoverCode = c.discoverCode;
        platform.script.enumerateCode = c.enumerateCode;
        platform.script.records = kRecords;
        // The texts end in CR LF as the system's do, and the expected messages show that this is
        // trimmed. Code 4000 gets no text on purpose: its message then stops after the number,
        // without a colon.
        for (std::uint32_t code : {126u, 8u, 87u}) platform.systemTexts[code] = "text of " + std::to_string(code) + "\r\n";
        platform.systemTexts[193] = "%1 is not a valid Win32 application.\r\n";
        const ProgramRun result = runProgram(platform, {"discover", "--local", "off", "--remote", "10.1.2.0/24", "--json"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message);
        // Even with --json nothing is printed, not an empty array either, so that a script cannot
        // take a failed search for one that found nothing.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(platform.script.log, c.log);
    }
}

TEST(CliProgram, BadUsageExitsWithTwoBeforeLoadingAnything) {
    struct UsageCase {
        Args args;
        const char* message;
        const char* usage;
    };
    // The usage that follows the message belongs to the subcommand if one was recognised, and
    // otherwise to the program as a whole.
    const UsageCase cases[] = {
        {{}, "cvnt: no subcommand given\n", "usage: cvnt [--dll PATH] SUBCOMMAND"},
        {{"frobnicate"}, "cvnt: unknown subcommand 'frobnicate'\n", "usage: cvnt [--dll PATH] SUBCOMMAND"},
        {{"discover", "--timeout", "soon"}, "cvnt: --timeout takes", "usage: cvnt discover"},
        {{"list", "NAME"}, "cvnt: a filter is TAG=VALUE", "usage: cvnt list"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedPlatform platform;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // The message must open standard error, whereas the usage is only looked for somewhere in
        // it. Several cases give just the beginning of their message, which leaves the rest of its
        // wording free.
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.usage), std::string::npos) << result.err;
        EXPECT_TRUE(platform.script.log.empty());
    }
}

TEST(CliProgram, HelpOfTheProgramAndOfEverySubcommand) {
    ScriptedPlatform platform;
    const ProgramRun program = runProgram(platform, {"--help"});
    EXPECT_EQ(program.status, 0);
    EXPECT_EQ(program.err, "");
    // Walks the program's own table of subcommands, so a new entry is tested here without being
    // added to a list. It must then be named in the program's help and answer to all three
    // spellings of the help request.
    for (const Subcommand* command = subcommands::begin(); command != subcommands::end(); ++command) {
        SCOPED_TRACE(command->name);
        EXPECT_NE(program.out.find(std::string("  ") + command->name), std::string::npos) << program.out;
        for (const Args& args : {Args{command->name, "--help"}, Args{"help", command->name}, Args{command->name, "-h"}}) {
            const ProgramRun result = runProgram(platform, args);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out.rfind(std::string("usage: cvnt ") + command->name, 0), 0u) << result.out;
            // The help names every option the subcommand takes.
            std::vector<const char*> options = {"--dll", "--help"};
            if (command->accepts & kDiscoveryOptions) {
                options.insert(options.end(),
                               {"--timeout", "--local", "--remote", "--targets", "--unicast", "--parallel", "8191", "--sweep",
                                "--exclude", "A.B.C.D-W.X.Y.Z", "host name"});
            }
            // The mask joins three bits, and any one of them is enough for --params to be
            // expected.
            if (command->accepts & (kDiscoveryParameters | kConfigureOptions | kRegisterOptions)) {
                options.push_back("--params");
            }
            if (command->accepts & kOutputOptions) {
                options.insert(options.end(), {"--json", "--raw", "--csv", "--csv-raw", "--xlsx FILE", "--columns",
                                                "CSV injection", "byte order mark", "apostrophe more",
                                                "byte for byte", "text cell"});
            }
            if (command->accepts & kFilterPairs) options.push_back("TAG=VALUE");
            if (command->accepts & kWatchOptions) {
                options.insert(options.end(), {"--gone", "--interval", "--rounds", "--json", "Ctrl-C"});
            }
            if (command->accepts & kConfigureOptions) {
                options.insert(options.end(),
                               {"--mac", "--port", "--dhcp", "--address", "--mask", "--gateway", "--dry-run", "--json"});
            }
            if (command->accepts & kRegisterOptions) {
                options.insert(options.end(), {"--remote", "--targets", "--add", "--remove", "--show", "--clear"});
            }
            if (command->accepts & kHostOperand) options.push_back("NAME");
            for (const char* option : options) {
                EXPECT_NE(result.out.find(option), std::string::npos) << option;
            }
        }
    }
    EXPECT_NE(program.out.find("130"), std::string::npos) << program.out;  // the status of Ctrl-C
    // All the help runs shared this platform, so one empty log at the end proves that none of them
    // loaded the plug-in.
    EXPECT_TRUE(platform.script.log.empty());
}

TEST(CliProgram, JsonHoldsExactlyTheRecordsOfRaw) {
    ScriptedPlatform rawPlatform;
    rawPlatform.script.records = kRecords;
    const ProgramRun raw = runProgram(rawPlatform, {"discover", "--local", "off", "--remote", "10.1.2.0/24", "--raw"});
    ASSERT_EQ(raw.status, 0);
    // The records come out as the plug-in gave them, repeated NAME and raw 0xE9 included, each
    // followed by one LF.
    EXPECT_EQ(raw.out, kRecords[0] + "\n" + kRecords[1] + "\n");

    ScriptedPlatform jsonPlatform;
    jsonPlatform.script.records = kRecords;
    const ProgramRun json = runProgram(jsonPlatform, {"discover", "--local", "off", "--remote", "10.1.2.0/24", "--json"});
    ASSERT_EQ(json.status, 0);
    JsonValue document;
    std::string error;
    ASSERT_TRUE(JsonReader::parse(json.out, document, error)) << error;
    // The sizes are asserted and not merely expected, here and for the fields of each object,
    // because the loops index the parsed document by the positions of the expected data.
    ASSERT_EQ(document.items.size(), kRecords.size());
    // The records' elements by hand, the second NAME left out (the first wins).
    const std::vector<std::vector<std::pair<std::u32string, std::u32string>>> expected = {
        {{U"ADAPTERPORT", U"1"}, {U"NAME", U"Front desk"}, {U"MACUAA", U"000400a112c3"}, {U"IPADDRESS", U"10.1.2.3"},
         {U"SUBNETADDRESS", U"10.1.2.0"}, {U"BROADCASTADDRESS", U"10.1.2.255"}},
        {{U"ADAPTERPORT", U"2"}, {U"NAME", U"Back \"office\"\\\u00e9"}, {U"MACUAA", U"000400a112c3"},
         {U"IPADDRESS", U"10.1.2.3"}, {U"SUBNETADDRESS", U"10.1.2.0"}, {U"BROADCASTADDRESS", U"10.1.2.255"}},
    };
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        const JsonValue& object = document.items[index];
        ASSERT_EQ(object.names.size(), expected[index].size());
        for (std::size_t field = 0; field < expected[index].size(); ++field) {
            EXPECT_TRUE(object.names[field] == expected[index][field].first);
            EXPECT_TRUE(object.items[field].string == expected[index][field].second);
        }
    }
}

TEST(CliProgram, CsvSwitchesTheOutputToBytesBeforeWritingIt) {
    ScriptedPlatform platform;
    platform.script.records = kRecords;
    const ProgramRun result = runProgram(platform, {"discover", "--local", "off", "--remote", "10.1.2.0/24", "--csv"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The text starts with a UTF-8 byte order mark and its rows end in CR LF. IPNETMASK and
    // IPGATEWAY keep their columns although no record has them. The quotes in the second NAME are
    // doubled inside a quoted cell, and its byte 0xE9 is written as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(result.out,
              "\xef\xbb\xbfMACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,NAME\r\n"
              "000400a112c3,1,10.1.2.3,,,10.1.2.0,Front desk\r\n"
              "000400a112c3,2,10.1.2.3,,,10.1.2.0,\"Back \"\"office\"\"\\\xc3\xa9\"\r\n");
    ASSERT_FALSE(platform.script.log.empty());
    // The switch to bytes is the last thing logged, so it comes after the session has ended, when
    // the result is ready to be written.
    EXPECT_EQ(platform.script.log.back(), "binary output");
}

// Redirected, --raw writes the records byte for byte: standard output is switched to bytes as
// they are first, so that no LF inside a value or at a record's end becomes CR LF.
TEST(CliProgram, RawIsByteForByteWhenRedirected) {
    struct RawCase {
        const char* name;
        std::string value;
        std::string shown;  // on a console
    };
    // On a console each control character becomes \x and two hex digits. In "e\r\nf" the result is
    // e\x0d\x0a followed by the letter f of the value itself, which is no part of the escape.
    const RawCase cases[] = {
        {"a line feed", "a\nb", "a\\x0ab"},
        {"a carriage return", "c\rd", "c\\x0dd"},
        {"CR LF", "e\r\nf", "e\\x0d\\x0af"},
        {"at the end", "g\r\n\n\r", "g\\x0d\\x0a\\x0a\\x0d"},
        {"none", "plain", "plain"},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><NOTE>" + c.value + "</NOTE>";
        const std::string shownRecord =
            "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><NOTE>" + c.shown + "</NOTE>";
        for (const bool console : {false, true}) {
            SCOPED_TRACE(console ? "console" : "redirected");
            ScriptedPlatform platform;
            platform.consoleOutput = console;
            // The plain second record shows that the line end added after the first is still
            // exactly one LF, even when the value before it ends in line breaks of its own.
            platform.script.records = {record, kRecords[0]};
            const ProgramRun result =
                runProgram(platform, {"discover", "--local", "off", "--remote", "10.1.2.0/24", "--raw"});
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            const auto& log = platform.script.log;
            // A console must not be switched to bytes; redirected output is switched exactly once,
            // not once per record.
            EXPECT_EQ(std::count(log.begin(), log.end(), "binary output"), console ? 0 : 1);
            EXPECT_EQ(result.out, (console ? shownRecord : record) + "\n" + kRecords[0] + "\n");
        }
    }
}

TEST(CliProgram, PrintsATableOrSaysNothingWasFound) {
    ScriptedPlatform platform;
    platform.script.records = kRecords;
    const ProgramRun table = runProgram(platform, {"discover", "--local", "off", "--remote", "10.1.2.0/24"});
    EXPECT_EQ(table.status, 0);
    std::istringstream lines(table.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // Four rows are the heading, the rule beneath it and one row for each record.
    ASSERT_EQ(rows.size(), 4u) << table.out;
    // No record has a netmask or a gateway; NAME and SUBNETADDRESS come in the order of the records.
    EXPECT_EQ(rows[0], "MAC address   port  IP address  NAME                subnet") << rows[0];
    EXPECT_EQ(rows[2], "000400a112c3  1     10.1.2.3    Front desk          10.1.2.0") << rows[2];
    // The backslash is shown as \x5c because the backslash begins an escape in this output; left
    // as it is, a value holding such a text could not be told from an escaped character. The byte
    // 0xE9 appears as the UTF-8 character.
    EXPECT_EQ(rows[3], "000400a112c3  2     10.1.2.3    Back \"office\"\\x5c\xc3\xa9  10.1.2.0") << rows[3];
    EXPECT_EQ(table.err, "");

    // Nothing found: the table's message goes to standard error, so that standard output holds
    // records only.
    ScriptedPlatform empty;
    // The empty string stands for no format option, which gives the table. Only there does the
    // message appear; --json prints an empty array, and --raw prints nothing on either stream.
    for (const char* format : {"", "--json", "--raw"}) {
        SCOPED_TRACE(format);
        Args args = {"discover", "--local", "off", "--remote", "10.1.2.0/24"};
        if (*format) args.emplace_back(format);
        const ProgramRun result = runProgram(empty, args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, *format == '\0' ? "" : std::string(format) == "--json" ? "[]\n" : "");
        EXPECT_EQ(result.err, *format == '\0' ? "No adapter found.\n" : "");
    }
}

TEST(CliProgram, SaysHowManyPortsAnsweredWhenAFilterMatchedNothing) {
    struct FilterCase {
        std::vector<std::string> records;
        Args pairs;
        const char* err;
        std::size_t enumerates;  // Enumerate calls: one more after an answer of size 0
    };
    // A filter that finds nothing costs one Enumerate, since an answer of size 0 needs no second
    // call. The program then enumerates with the empty filter to learn whether anything answered:
    // two more calls when there are records, which makes 3, and one more when there are none,
    // which makes 2. Without a filter there is nothing to ask again, so it stays at 1. NAME=X gets
    // no hint about tags, because the records do carry NAME.
    const FilterCase cases[] = {
        // No record carries MODEL: the nearest tag they carry is named too.
        {kRecords, {"MODEL=X"},
         "No adapter port matched the filter; 2 adapter ports answered the search.\n"
         "cvnt: no adapter port carries the tag MODEL; the nearest tag they carry is NAME\n",
         3},
        {{kRecords[0]}, {"NAME=X"}, "No adapter port matched the filter; 1 adapter port answered the search.\n", 3},
        {{}, {"MODEL=X"}, "No adapter found.\n", 2},
        {{}, {}, "No adapter found.\n", 1},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(joined(c.pairs) + " " + std::to_string(c.records.size()));
        ScriptedPlatform platform;
        // A filter the records do not meet: the scripted plug-in answers it with no record, and
        // the empty filter with all of them.
        platform.script.records = c.records;
        platform.script.enumerateFilterSelectsNothing = true;
        Args args = {"list", "--local", "off", "--remote", "10.1.2.0/24"};
        args.insert(args.end(), c.pairs.begin(), c.pairs.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        const auto enumerates = std::count_if(platform.script.log.begin(), platform.script.log.end(),
                                              [](const std::string& entry) { return entry.rfind("Enumerate", 0) == 0; });
        EXPECT_EQ(static_cast<std::size_t>(enumerates), c.enumerates);
        EXPECT_EQ(platform.script.log.back(), "Uninitialize");
    }
}

TEST(CliProgram, ReadsTargetsFilesThroughThePlatform) {
    ScriptedPlatform platform;
    platform.files["C:\\lab\\targets.txt"] = "10.1.2.0/24\n# B\n10.1.3.7\n";
    platform.systemTexts[2] = "The system cannot find the file specified.\r\n";
    const ProgramRun found = runProgram(platform, {"discover", "--local", "off", "--targets", "C:\\lab\\targets.txt"});
    EXPECT_EQ(found.status, 0);
    // Entry 4 is the Discover call, after the read, the load, Initialize and the live line. The
    // size is asserted first so that the fixed positions exist.
    ASSERT_GE(platform.script.log.size(), 5u);
    EXPECT_EQ(platform.script.log[0], "read C:\\lab\\targets.txt");
    EXPECT_EQ(platform.script.log[4],
              "Discover <LocalSubnets>0</LocalSubnets><RemoteSubnets>10.1.2.0:255.255.255.0;10.1.3.7:255.255.255.255;"
              "</RemoteSubnets><QUERIES>2</QUERIES><PARALLEL>64</PARALLEL>");

    // The platform is used again, and the next check compares the log whole, so the entries of the
    // first run have to go.
    platform.script.log.clear();
    const ProgramRun missing = runProgram(platform, {"list", "--targets", "C:\\lab\\other.txt", "MODEL=X"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("cvnt: cannot read the --targets file C:\\lab\\other.txt (error 2: The system "
                                "cannot find the file specified.)\nusage: cvnt list ", 0),
              0u)
        << missing.err;
    // The read is the only entry: a targets file that cannot be read counts as bad usage and ends
    // the run before the plug-in is loaded.
    EXPECT_EQ(platform.script.log, (Log{"read C:\\lab\\other.txt"}));

    platform.files["bad.txt"] = "10.1.2.0/24\n10.1.2.0/40\n";
    const ProgramRun bad = runProgram(platform, {"watch", "--targets", "bad.txt"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("cvnt: bad.txt:2: a target is ", 0), 0u) << bad.err;
    EXPECT_NE(bad.err.find("\nusage: cvnt watch "), std::string::npos) << bad.err;
}

// A hostile targets file: its bad line, 32 MiB long with terminal sequences in it, reaches
// standard error as its first 200 characters, escaped, before the usage.
TEST(CliProgram, ABadTargetsLineReachesStandardErrorCutAndEscaped) {
    struct LineCase {
        const char* name;
        std::string line;
        std::string named;
    };
    const LineCase cases[] = {
        {"terminal sequences", "\x1b]0;owned\x07\x1b[2J\xe2\x80\xae" "10.1.2.0/24",
         "not '\\x1b]0;owned\\x07\\x1b[2J\\u202e10.1.2.0/24'\n"},
        {"32 MiB", "\x1b[31m" + std::string(32u << 20, 'x'),
         "not '\\x1b[31m" + std::string(195, 'x') + "'... (33554437 characters, the first 200 shown)\n"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        platform.files["t.txt"] = "10.1.2.0/24\n" + c.line + "\n";
        const ProgramRun result = runProgram(platform, {"discover", "--local", "off", "--targets", "t.txt"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // The failure text is cut here and below, so that a failing check does not print up to 32
        // MiB itself.
        EXPECT_EQ(result.err.rfind("cvnt: t.txt:2: a target is ", 0), 0u) << result.err.substr(0, 400);
        const std::size_t usage = result.err.find("usage: cvnt discover ");
        ASSERT_NE(usage, std::string::npos) << result.err.substr(0, 400);
        const std::string message = result.err.substr(0, usage);
        EXPECT_LE(message.size(), 600u);
        EXPECT_EQ(message.compare(message.size() - c.named.size(), c.named.size(), c.named), 0)
            << message.substr(0, 600);
        // Looks through all of standard error, usage included: neither an ESC nor a BEL may get
        // through raw.
        EXPECT_EQ(result.err.find_first_of("\x1b\x07"), std::string::npos);
    }
}

// What the table leaves out is said on standard error; the console's width bounds it, and
// 120 characters when standard output is not a console.
TEST(CliProgram, TableFitsTheConsoleAndSaysWhatItLeavesOut) {
    const std::string wide = "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><A>" + std::string(50, 'a') +
                             "</A><B>" + std::string(50, 'b') + "</B><C>" + std::string(50, 'c') + "</C>";
    // With two blanks between columns, the width is 18 for the MAC address and port, then 70 with
    // A, 122 with B and 174 with C. A limit of 120 therefore holds three columns, 69 just misses
    // the third, and 174 holds all five to the character. RARE is carried by one record of two,
    // which is not more than half, so it is left out at every width and counted in the note.
    struct WidthCase {
        std::size_t console;  // 0: not a console
        std::size_t columns;  // in the table
        const char* note;
    };
    const char* const kNoteEnd = " columns; --columns TAG,... chooses the columns, --json and --csv show every tag\n";
    // MAC address and port take 18 characters, and A, B and C 52 each with the blanks before them.
    const WidthCase cases[] = {
        {0, 3, "cvnt: the table leaves out 3 tags that half of the records or fewer carry, or that found no room in 120"},
        {69, 2, "cvnt: the table leaves out 4 tags that half of the records or fewer carry, or that found no room in 69"},
        {174, 5, "cvnt: the table leaves out 1 tag that half of the records or fewer carry, or that found no room in 174"},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.console);
        ScriptedPlatform platform;
        platform.width = c.console;
        platform.script.records = {wide, wide + "<RARE>1</RARE>"};
        const ProgramRun result = runProgram(platform, {"discover", "--local", "off", "--remote", "10.1.2.0/24"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.note + std::string(kNoteEnd));
        std::istringstream lines(result.out);
        std::string heading;
        std::getline(lines, heading);
        EXPECT_EQ(heading.rfind("MAC address   port", 0), 0u) << heading;
        const std::size_t limit = c.console == 0 ? 120 : c.console;
        EXPECT_LE(heading.size(), limit);
        std::string rule;
        std::getline(lines, rule);
        // The rule has no blanks other than the two between neighbouring columns, so counting them
        // gives the number of columns: three columns leave four blanks.
        EXPECT_EQ(static_cast<std::size_t>(std::count(rule.begin(), rule.end(), ' ')), 2 * (c.columns - 1)) << rule;
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), limit) << line;
    }
}

// --columns and --csv-raw reach the writers; --json and --raw keep everything.
TEST(CliProgram, ColumnsAndRawCsvCells) {
    // The NAME values begin with = and @, which a spreadsheet would take for a formula. Only the
    // first record has a LOCATION, so the second shows what an absent tag leaves behind in each
    // format.
    const std::vector<std::string> records = {
        "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><NAME>=1+2</NAME><LOCATION>B\xc3\xbcro</LOCATION>",
        "<MACUAA>0004001a2b3c</MACUAA><ADAPTERPORT>1</ADAPTERPORT><NAME>@x</NAME>",
    };
    struct OutputCase {
        Args options;
        std::string out;
    };
    // --csv puts an apostrophe before the two formula-like names and starts with the byte order
    // mark; --csv-raw does neither. A column asked for by name is kept even if no record has the
    // tag, and the columns follow the order of the request. In the table, padding counts
    // characters and not bytes: Büro is 5 bytes but 4 characters, so 6 blanks bring it to the 8 of
    // LOCATION plus the gap of 2.
    const OutputCase cases[] = {
        {{"--csv", "--columns", "NAME,NOSUCHTAG,MACUAA"},
         "\xef\xbb\xbfNAME,NOSUCHTAG,MACUAA\r\n'=1+2,,000400a112c3\r\n'@x,,0004001a2b3c\r\n"},
        {{"--csv-raw", "--columns=NAME,LOCATION"}, "NAME,LOCATION\r\n=1+2,B\xc3\xbcro\r\n@x,\r\n"},
        {{"--csv-raw"},
         "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,NAME,LOCATION\r\n"
         "000400a112c3,1,,,,,=1+2,B\xc3\xbcro\r\n0004001a2b3c,1,,,,,@x,\r\n"},
        {{"--columns", "LOCATION,ADAPTERPORT"},
         "LOCATION  port\n--------  ----\nB\xc3\xbcro      1\n          1\n"},
        {{"--json"},
         "[\n  {\"MACUAA\": \"000400a112c3\", \"ADAPTERPORT\": \"1\", \"NAME\": \"=1+2\", \"LOCATION\": \"B\\u00fcro\"},\n"
         "  {\"MACUAA\": \"0004001a2b3c\", \"ADAPTERPORT\": \"1\", \"NAME\": \"@x\"}\n]\n"},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.options.front());
        ScriptedPlatform platform;
        platform.script.records = records;
        Args args = {"discover", "--local", "off", "--remote", "10.1.2.0/24"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 0) << result.err;
        // A table with chosen columns gives no note on tags left out, since the user has made that
        // choice.
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
}

// --xlsx writes the workbook through the platform, after the search, and says so on standard
// error; standard output stays empty and is not switched to bytes.
TEST(CliProgram, XlsxWritesTheWorkbookToItsFile) {
    // strings lists each text once, in the order of its first use: the headings, then the cells
    // row by row. Of the second record only the port 2 and the NAME are new, because its MAC
    // address, IP address and subnet already stand in the first row. Empty cells, such as those
    // under IPNETMASK, add nothing.
    struct WorkbookCase {
        const char* name;
        std::vector<std::string> records;
        Args options;
        const char* err;
        std::vector<std::string> strings;  // the shared strings, in order
    };
    const char* const kPath = "C:\\out\\B\xc3\xbcro.xlsx";
    const WorkbookCase cases[] = {
        {"every column",
         kRecords,
         {},
         "cvnt: wrote 2 adapter ports to C:\\out\\B\xc3\xbcro.xlsx\n",
         {"MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY", "SUBNETADDRESS", "NAME", "000400a112c3", "1",
          "10.1.2.3", "10.1.2.0", "Front desk", "2", "Back \"office\"\\\xc3\xa9"}},
        {"the columns asked for",
         {kRecords[0]},
         {"--columns", "NAME,MACUAA"},
         "cvnt: wrote 1 adapter port to C:\\out\\B\xc3\xbcro.xlsx\n",
         {"NAME", "MACUAA", "Front desk", "000400a112c3"}},
        {"nothing found: the header row alone",
         {},
         {},
         "cvnt: wrote 0 adapter ports to C:\\out\\B\xc3\xbcro.xlsx\n",
         {"MACUAA", "ADAPTERPORT", "IPADDRESS", "IPNETMASK", "IPGATEWAY", "SUBNETADDRESS"}},
    };
    for (const WorkbookCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        platform.script.records = c.records;
        Args args = {"discover", "--local", "off", "--remote", "10.1.2.0/24", "--xlsx", kPath};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun result = runProgram(platform, args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        const Log& log = platform.script.log;
        EXPECT_EQ(std::count(log.begin(), log.end(), "binary output"), 0);
        // The write must be the last call of the run. It is asserted so that the lookup of the
        // written bytes below is made only for a file that was really written.
        ASSERT_EQ(log.back(), std::string("write ") + kPath);
        EXPECT_EQ(log[log.size() - 2], "Uninitialize");  // the file is written after the session
        ASSERT_EQ(platform.written.count(kPath), 1u);
        std::vector<ZipReader::Entry> entries;
        std::string error;
        ASSERT_TRUE(ZipReader::read(platform.written[kPath], entries, error)) << error;
        const ZipReader::Entry* strings = ZipReader::find(entries, "xl/sharedStrings.xml");
        ASSERT_NE(strings, nullptr);
        std::string expected;
        for (const std::string& text : c.strings) {
            std::string escaped;
            // Only & is replaced, which suffices for the texts above: quotes may stand as they are
            // in element text. A case whose text holds < or > would need those replaced here as
            // well.
            for (const char ch : text) escaped += ch == '&' ? std::string("&amp;") : std::string(1, ch);
            expected += "<si><t xml:space=\"preserve\">" + escaped + "</t></si>";
        }
        // The expected items are enclosed by the end of the opening tag and by </sst>, so a
        // surplus string before, between or after them fails the check, as does a wrong order.
        EXPECT_NE(strings->content.find("\">" + expected + "</sst>"), std::string::npos) << strings->content;
    }

    // A file that cannot be written: the system's reason, exit status 1.
    ScriptedPlatform platform;
    platform.script.records = kRecords;
    // Makes the write fail with code 5. Unlike a targets file that cannot be read, this is no
    // usage error: the status is 1 and no usage is printed. The system's text loses its CR LF
    // inside the parentheses.
    platform.writeCode = 5;
    platform.systemTexts[5] = "Access is denied.\r\n";
    const ProgramRun denied = runProgram(platform, {"discover", "--xlsx", "C:\\adapters.xlsx"});
    EXPECT_EQ(denied.status, 1);
    EXPECT_EQ(denied.out, "");
    EXPECT_EQ(denied.err, "cvnt: cannot write the workbook C:\\adapters.xlsx (error 5: Access is denied.)\n");
    EXPECT_EQ(platform.written.size(), 0u);
}

// A filter value reaches Enumerate as the bytes given, UTF-8 included.
TEST(CliProgram, FilterValuesAreTheirBytes) {
    ScriptedPlatform platform;
    // The literal is split before the d, because d is a hex digit and would otherwise be taken
    // into the escape \xbc.
    const ProgramRun result = runProgram(platform, {"list", "--local", "off", "--remote", "10.1.2.0/24", "LOCATION=B\xc3\xbcro 3, S\xc3\xbc" "d"});
    EXPECT_EQ(result.status, 0);
    // Entry 5 is the first Enumerate, after the load, Initialize, the live line, Discover and the
    // cleared line.
    ASSERT_GE(platform.script.log.size(), 6u);
    EXPECT_EQ(platform.script.log[5], "Enumerate 0 <LOCATION>B\xc3\xbcro 3, S\xc3\xbc" "d</LOCATION>");
}

}  // namespace

namespace {

// No input ends the program through an exception: whatever a step throws becomes one line on
// standard error and status 1, with nothing on standard output.
TEST(CliProgram, AnExceptionFromAnyStepIsOneLineAndStatusOne) {
    struct ThrowCase {
        const char* what;
        const char* readThrows;      // "": reading the targets file succeeds
        const char* discoverThrows;  // "": Discover returns
        const char* message;
        bool loaded;
    };
    const ThrowCase cases[] = {
        {"out of memory reading the command line", "bad_alloc", "", "cvnt: out of memory\n", false},
        {"another failure reading the command line", "length_error", "", "cvnt: text too long\n", false},
        {"out of memory in the search", "", "bad_alloc", "cvnt: out of memory\n", true},
        {"another failure in the search", "", "length_error", "cvnt: text too long\n", true},
    };
    // Any other text, the empty one included, throws nothing, so one hook can serve the cases
    // where its step succeeds.
    auto raise = [](const std::string& kind) {
        if (kind == "bad_alloc") throw std::bad_alloc();
        if (kind == "length_error") throw std::length_error("text too long");
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPlatform platform;
        platform.files["t.txt"] = "10.1.2.0/24\n";
        // The two hooks place the exception on either side of the load. The targets file is read
        // while the command line is being worked out, so an exception there must leave the plug-in
        // unloaded; one from inside Discover comes when the session is already open.
        platform.duringRead = [&](const std::string&) { raise(c.readThrows); };
        platform.script.during = [&](const std::string& call) {
            if (call == "Discover") raise(c.discoverThrows);
        };
        const ProgramRun result = runProgram(platform, {"discover", "--local", "off", "--targets", "t.txt"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.message);
        const bool loaded = std::find(platform.script.log.begin(), platform.script.log.end(),
                                      "load C:\\cvnt\\cvntncf.dll") != platform.script.log.end();
        EXPECT_EQ(loaded, c.loaded);
    }
}

// main's own wall, around what runs before and after runProgram too: every exit status is 0,
// 1, 2 or the interrupt's.
TEST(CliProgram, TheWallOfMainTurnsEveryExceptionIntoStatusOne) {
    struct WallCase {
        const char* what;
        std::function<int()> body;
        int status;
        const char* message;
    };
    // A status that is returned passes through unchanged, and only an exception turns into 1. The
    // throwing functions state -> int because a body without a return would otherwise be deduced
    // as void and could not become a std::function<int()>. The thrown 42 is no std::exception and
    // has no text to show, so it gets the fixed message.
    const WallCase cases[] = {
        {"done", [] { return 0; }, 0, ""},
        {"bad usage", [] { return 2; }, 2, ""},
        {"interrupted", [] { return commands::kInterruptedStatus; }, 130, ""},
        {"out of memory", []() -> int { throw std::bad_alloc(); }, 1, "cvnt: out of memory\n"},
        {"a standard exception", []() -> int { throw std::runtime_error("no console"); }, 1, "cvnt: no console\n"},
        {"anything else", []() -> int { throw 42; }, 1, "cvnt: internal error\n"},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream err;
        EXPECT_EQ(commands::runWalled(c.body, err), c.status);
        EXPECT_EQ(err.str(), c.message);
    }
}

}  // namespace
