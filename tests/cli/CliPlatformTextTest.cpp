// What the program makes of the Windows side's answers: the system's message texts with their
// inserts, the wall clock's times, output on a console (control characters escaped) and the
// note on answers that the firewall may have dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleText.h"
#include "Errors.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "WallTime.h"

namespace {

using Args = std::vector<std::string>;

// Texts as FormatMessage gives them with FORMAT_MESSAGE_IGNORE_INSERTS; the first four are
// worded as Windows words 193, 216 and 317.
TEST(CliSystemMessage, FillsOrCutsEveryInsert) {
    struct MessageCase {
        const char* text;
        std::vector<std::string> inserts;
        const char* message;
    };
    const MessageCase cases[] = {
        {"%1 is not a valid Win32 application.\r\n", {"C:\\x\\cvntncf.dll"}, "C:\\x\\cvntncf.dll is not a valid Win32 application.\r\n"},
        {"%1 is not a valid Win32 application.\r\n", {}, " is not a valid Win32 application.\r\n"},
        {"This version of %1 is not compatible with the version of Windows you're running.", {},
         "This version of is not compatible with the version of Windows you're running."},
        {"The system cannot find message text for message number 0x%1 in the message file for %2.", {"a"},
         "The system cannot find message text for message number 0xa in the message file for."},
        {"The file %1 is too large; %2!s! and %3!lu! are cut.", {}, "The file is too large; and are cut."},
        {"%10 and %2", {"one", "two"}, " and two"},  // two digits: %10, not %1 followed by 0
        // The escapes FormatMessage resolves itself when it formats.
        {"first%nsecond%rthird", {}, "first\nsecond\nthird"},
        {"a%tb%bc", {}, "a b c"},
        {"100%% sure%. Yes%!", {}, "100% sure. Yes!"},
        {"ends here%0 and not this", {}, "ends here"},
        {"no inserts\r\n", {"unused"}, "no inserts\r\n"},
        {"a lone % at the end %", {}, "a lone  at the end %"},  // "% " is a blank, as FormatMessage reads it
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = errors::systemMessage(c.text, c.inserts);
        EXPECT_EQ(message, c.message);
    }
}

TEST(CliSystemMessage, NoPlaceholderReachesTheFailureLine) {
    struct LineCase {
        const char* text;
        const char* subject;
        const char* line;
    };
    const LineCase cases[] = {
        {"%1 is not a valid Win32 application.\r\n", "C:\\x\\cvntncf.dll",
         "cvnt: LoadLibraryExW(C:\\x\\cvntncf.dll) failed with error 193: C:\\x\\cvntncf.dll is not a valid Win32 "
         "application."},
        {"%1 is not a valid Win32 application.\r\n", "",
         "cvnt: LoadLibraryExW(C:\\x\\cvntncf.dll) failed with error 193: is not a valid Win32 application."},
        {"Line one.%nLine two.%0", "", "cvnt: LoadLibraryExW(C:\\x\\cvntncf.dll) failed with error 193: Line one. Line two."},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(errors::failureLine("LoadLibraryExW(C:\\x\\cvntncf.dll)", 193, c.text, c.subject), c.line);
    }
}

TEST(CliWallTime, WritesRfc3339InUtcAndTheLocalTimeOfDay) {
    struct TimeCase {
        std::int64_t utcMilliseconds;
        std::int32_t offsetMinutes;
        const char* utc;
        const char* local;
    };
    const TimeCase cases[] = {
        {0, 0, "1970-01-01T00:00:00.000Z", "00:00:00.000"},
        {1798096323120, 60, "2026-12-24T07:12:03.120Z", "08:12:03.120"},
        {951782400000, 0, "2000-02-29T00:00:00.000Z", "00:00:00.000"},     // a leap day of a century's leap year
        {4107542400000, 0, "2100-03-01T00:00:00.000Z", "00:00:00.000"},    // 2100 is no leap year
        {946684799999, 0, "1999-12-31T23:59:59.999Z", "23:59:59.999"},
        {1709251199999, 330, "2024-02-29T23:59:59.999Z", "05:29:59.999"},  // India: the next morning
        {1798096323120, -600, "2026-12-24T07:12:03.120Z", "21:12:03.120"}, // Hawaii: the evening before
        {-1, 0, "1969-12-31T23:59:59.999Z", "23:59:59.999"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.utc);
        const WallTime time{c.utcMilliseconds, c.offsetMinutes};
        EXPECT_EQ(wallTime::utcText(time), c.utc);
        EXPECT_EQ(wallTime::localTimeOfDay(time), c.local);
    }
}

TEST(CliConsoleText, EscapesControlCharactersAsTheTableDoes) {
    struct TextCase {
        const char* name;
        std::string bytes;
        const char* record;  // as one --raw record on a console
        const char* lines;   // as part of a text of lines
    };
    const TextCase cases[] = {
        {"plain", "<A>1</A>", "<A>1</A>\n", "<A>1</A>"},
        {"ESC sequence", "<A>\x1b[2J\x1b]0;title\x07</A>", "<A>\\x1b[2J\\x1b]0;title\\x07</A>\n",
         "<A>\\x1b[2J\\x1b]0;title\\x07</A>"},
        {"carriage return alone", "ok\rfake", "ok\\x0dfake\n", "ok\\x0dfake"},
        {"line ends", "a\nb\r\nc", "a\\x0ab\\x0d\\x0ac\n", "a\nb\r\nc"},
        {"tab, backspace, NUL", std::string("a\tb\bc\0d", 7), "a\\x09b\\x08c\\x00d\n", "a\\x09b\\x08c\\x00d"},
        {"DEL", "a\x7f", "a\\x7f\n", "a\\x7f"},
        {"backslash", "C:\\x", "C:\\x5cx\n", "C:\\x"},  // a value's own backslash cannot pass for an escape
        {"C1 CSI in UTF-8", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J\n", "a\\xc2\\x9b2J"},
        {"C1 first and last", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f\n", "\\xc2\\x80\\xc2\\x9f"},
        {"U+00A0 and U+00FC are text", "\xc2\xa0\xc3\xbc", "\xc2\xa0\xc3\xbc\n", "\xc2\xa0\xc3\xbc"},
        {"a lone C1 byte is no UTF-8", "a\x9b" "b\xc2", "a\x9b" "b\xc2\n", "a\x9b" "b\xc2"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(consoleText::rawRecords({c.bytes}), c.record);
        EXPECT_EQ(consoleText::lines(c.bytes), c.lines);
    }
    EXPECT_EQ(consoleText::rawRecords({"a\x1b", "b"}), "a\\x1b\nb\n");
    EXPECT_EQ(consoleText::rawRecords({}), "");
}

const std::string kHostile =
    "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><NAME>x\x1b]0;pwned\x07\r\nEVIL\xc2\x9b</NAME>";

// Through the seam that says whether standard output is a console: each output format, shown
// on a console and redirected.
TEST(CliConsoleText, DiscoverEscapesOnAConsoleOnly) {
    struct OutputCase {
        const char* format;
        bool console;
        std::string out;
    };
    const OutputCase cases[] = {
        {"--raw", false, kHostile + "\n"},  // redirected: byte for byte
        {"--raw", true,
         "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><NAME>x\\x1b]0;pwned\\x07\\x0d\\x0aEVIL\\xc2\\x9b</NAME>\n"},
        // The value is UTF-8 text, which --csv writes as it is.
        {"--csv", false, "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,NAME\r\n"
                         "000400a112c3,1,,,,,\"x\x1b]0;pwned\x07\r\nEVIL\xc2\x9b\"\r\n"},
        // On a console the CSV's line ends stay; everything else that acts on a terminal is escaped.
        {"--csv", true, "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,NAME\r\n"
                        "000400a112c3,1,,,,,\"x\\x1b]0;pwned\\x07\r\nEVIL\\xc2\\x9b\"\r\n"},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.console ? " on a console" : " redirected"));
        ScriptedPlatform platform;
        platform.consoleOutput = c.console;
        platform.script.records = {kHostile};
        const ProgramRun result = runProgram(platform, {"discover", "--remote", "10.1.2.0/24", c.format});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
    }
    // The table and JSON escape control characters by themselves: JSON is ASCII, and the table
    // shows the bytes of C0 controls, DEL and C1 controls as \xNN.
    struct FormatCase {
        const char* format;
        bool sameOnAConsole;
    };
    for (const FormatCase& c : {FormatCase{"--json", true}, FormatCase{"--timeout=100", false}}) {
        SCOPED_TRACE(c.format);
        ScriptedPlatform redirected;
        ScriptedPlatform console;
        console.consoleOutput = true;
        redirected.script.records = console.script.records = {kHostile};
        const ProgramRun plain = runProgram(redirected, {"discover", c.format});
        const ProgramRun shown = runProgram(console, {"discover", c.format});
        EXPECT_EQ(plain.status, 0);
        EXPECT_EQ(plain.out.find('\x1b'), std::string::npos) << plain.out;
        EXPECT_EQ(shown.out.find("\xc2\x9b"), std::string::npos) << shown.out;
        if (c.sameOnAConsole) {
            EXPECT_EQ(shown.out, plain.out);
        } else {
            EXPECT_EQ(shown.out, consoleText::lines(plain.out));
            EXPECT_NE(shown.out.find("EVIL\\xc2\\x9b\n"), std::string::npos) << shown.out;
        }
    }
}

TEST(CliLateAnswers, NotesTheFirewallWhenTheTimeOutOutlastsItsWindow) {
    struct NoteCase {
        const char* parameters;
        bool noted;
    };
    const NoteCase cases[] = {
        {"<LocalSubnets>1</LocalSubnets>", false},  // the plug-in's 2000 ms
        {"", false},
        {"<TIMEOUT>3000</TIMEOUT>", false},
        {"<TIMEOUT>3001</TIMEOUT>", true},
        {"<TIMEOUT> +10000ms</TIMEOUT>", true},     // read as atoi reads it
        {"<TIMEOUT>0</TIMEOUT>", false},            // 0 and negative numbers leave 2000
        {"<TIMEOUT>-5000</TIMEOUT>", false},
        {"<TIMEOUT>soon</TIMEOUT>", false},
        {"<TIMEOUT>99999999999999999999</TIMEOUT>", true},
        {"<TIMEOUT>5000", false},                   // no element: no TIMEOUT
        {"<TIMEOUT>100</TIMEOUT><TIMEOUT>5000</TIMEOUT>", false},  // the first element counts
        {"</TIMEOUT><TIMEOUT>5000</TIMEOUT>", false},  // an empty element for the plug-in: 2000
        {"<TIMEOUT>99999999999</TIMEOUT>", true},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.parameters);
        const std::string note = errors::lateAnswersNote(c.parameters);
        EXPECT_EQ(!note.empty(), c.noted) << note;
        if (c.noted) {
            EXPECT_EQ(note.find('\n'), std::string::npos);
            EXPECT_NE(note.find("Windows Firewall"), std::string::npos);
            EXPECT_NE(note.find("3 s"), std::string::npos);
        }
    }
}

TEST(CliLateAnswers, DiscoverSaysItOnStandardErrorWhenNothingWasFound) {
    struct RunCase {
        Args args;
        std::vector<std::string> records;
        bool noted;
        const char* before;  // what standard error says first
    };
    const std::string record = "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT>";
    const char* const none = "No adapter found.\n";
    const RunCase cases[] = {
        {{"discover", "--timeout", "5000"}, {}, true, none},
        {{"discover", "--timeout", "5000", "--json"}, {}, true, ""},
        {{"list", "--timeout", "5000"}, {}, true, none},
        {{"discover", "--params", "<LocalSubnets>1</LocalSubnets><TIMEOUT>4000</TIMEOUT>"}, {}, true, none},
        {{"discover", "--timeout", "3000"}, {}, false, none},
        {{"discover"}, {}, false, none},
        {{"discover", "--timeout", "5000"}, {record}, false, ""},  // something answered
        // A filter that matched nothing says nothing of what answered.
        {{"list", "--timeout", "5000", "MODEL=x"}, {}, false, none},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.args.back());
        ScriptedPlatform platform;
        platform.script.records = c.records;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 0);
        if (c.noted) {
            EXPECT_EQ(result.err, c.before + errors::lateAnswersNote("<TIMEOUT>5000</TIMEOUT>") + "\n");
        } else {
            EXPECT_EQ(result.err, c.before);
        }
    }
}

TEST(CliHelp, WindowsHelpSwitchesGiveTheHelp) {
    struct HelpCase {
        Args args;
        const char* start;
    };
    const HelpCase cases[] = {
        {{"/?"}, "usage: cvnt [--dll PATH] SUBCOMMAND"},
        {{"-?"}, "usage: cvnt [--dll PATH] SUBCOMMAND"},
        {{"discover", "/?"}, "usage: cvnt discover"},
        {{"/?", "watch"}, "usage: cvnt watch"},
        {{"configure", "-?", "--bogus"}, "usage: cvnt configure"},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.args.front());
        ScriptedPlatform platform;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.rfind(c.start, 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(platform.script.log.empty());
    }
    EXPECT_NE(subcommands::help(nullptr).find("(from the folder of cvnt.exe, or --dll PATH)"), std::string::npos);
    // After "--", /? is an operand like any other.
    ScriptedPlatform platform;
    const ProgramRun operand = runProgram(platform, {"resolve", "--", "/?"});
    EXPECT_NE(operand.out.rfind("usage:", 0), 0u);
}

}  // namespace
