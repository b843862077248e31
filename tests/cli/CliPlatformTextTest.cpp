// What the program makes of the Windows side's answers: the system's message texts with their
// inserts, the wall clock's times and the note on answers that the firewall may have dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "Errors.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "WallTime.h"

namespace {

using Args = std::vector<std::string>;

// Texts as FormatMessage gives them with FORMAT_MESSAGE_IGNORE_INSERTS; the first four are
// worded as Windows words 193, 216 and 317.
TEST(CliSystemMessage, FillsOrCutsEveryInsert) {
    // inserts[0] fills %1, inserts[1] fills %2 and so on. A number beyond the end of the list has
    // no insert and is cut from the text.
    struct MessageCase {
        const char* text;
        std::vector<std::string> inserts;
        const char* message;
    };
    // Cutting an insert also takes the blank before it: "version of %1 is" becomes "version of
    // is", and "file for %2." becomes "file for.". At the start of the text there is no blank
    // before it, so the one after it stays. A format such as !lu! goes with its insert. With two
    // inserts, %10 is cut and not read as "one" followed by 0.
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

// Checks the finished line that a user sees, where the system's text follows the call and its
// code.
TEST(CliSystemMessage, NoPlaceholderReachesTheFailureLine) {
    struct LineCase {
        const char* text;
        const char* subject;
        const char* line;
    };
    // The subject fills %1 and is separate from the call's text: when it is empty, the path still
    // stands in the call but not in the message. The line is kept to one row, so the trailing CR
    // LF goes, the %n between the two sentences becomes a blank, and the blank left in front of
    // "is not" is not doubled.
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
    // The offset is added to UTC to give the local time. It changes only the local text; the UTC
    // text has to come from the milliseconds alone.
    struct TimeCase {
        std::int64_t utcMilliseconds;
        std::int32_t offsetMinutes;
        const char* utc;
        const char* local;
    };
    // An offset can carry the time of day past midnight either way: 23:59:59.999 plus 330 minutes
    // is 05:29:59.999, and 07:12:03.120 less 600 minutes is 21:12:03.120. The value -1 needs
    // division that rounds down, so that it falls on the last millisecond of the day before 1970
    // and not on a negative time of day.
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

TEST(CliLateAnswers, NotesTheFirewallWhenTheTimeOutOutlastsItsWindow) {
    struct NoteCase {
        const char* parameters;
        bool noted;
    };
    // The limit is strict: 3000 ms gives no note and 3001 does. " +10000ms" counts as 10000,
    // because the blank and the sign are accepted and reading stops at the first letter. "soon"
    // has no digits and counts as 0, so the default of 2000 applies. Numbers too large for an
    // integer must still count as long and not wrap to something small.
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
        // The note has to be a single line, since the program adds the line end itself.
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
    // The table's "No adapter found." comes before the note. With --json it is missing, because
    // there the empty result goes to standard output as an empty array.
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
            // The --params case asks for 4000 ms but is compared with the note made for 5000, so
            // the note's wording must not depend on the time-out's value.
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
    // The switch counts before the subcommand as well as after it, and it wins over an unknown
    // option later on the line: --bogus is not reported.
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
        // Help is answered without loading the plug-in, so it also works where the DLL cannot be
        // loaded.
        EXPECT_TRUE(platform.script.log.empty());
    }
    // A null subcommand selects the help of the program as a whole.
    EXPECT_NE(subcommands::help(nullptr).find("(from the folder of cvnt.exe, or --dll PATH)"), std::string::npos);
    // After "--", /? is an operand like any other.
    ScriptedPlatform platform;
    const ProgramRun operand = runProgram(platform, {"resolve", "--", "/?"});
    EXPECT_NE(operand.out.rfind("usage:", 0), 0u);
}

}  // namespace
