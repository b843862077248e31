// What a console is shown (consoleText): control and hidden characters escaped, in every output
// format when standard output is a console, and nothing changed when it is redirected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "ConsoleText.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "ValueText.h"

namespace {

using Args = std::vector<std::string>;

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
        // Hidden characters: each one, the neighbours of each range, and one inside bytes that
        // are not UTF-8 as a whole, which a console still decodes.
        {"right-to-left override", "exe.\xe2\x80\xaetxt", "exe.\\u202etxt\n", "exe.\\u202etxt"},
        {"embeddings and overrides", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
         "\\u202a\\u202b\\u202c\\u202d\n", "\\u202a\\u202b\\u202c\\u202d"},
        {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069\n",
         "\\u2066\\u2067\\u2068\\u2069"},
        {"marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c\n", "\\u200e\\u200f\\u061c"},
        {"zero-width", "a\xe2\x80\x8b" "b\xe2\x80\x8c" "c\xe2\x80\x8d" "d\xe2\x81\xa0" "e\xef\xbb\xbf",
         "a\\u200bb\\u200cc\\u200dd\\u2060e\\ufeff\n", "a\\u200bb\\u200cc\\u200dd\\u2060e\\ufeff"},
        {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029\n", "a\\u2028b\\u2029"},
        {"tag characters, first and last", "\xf3\xa0\x80\x80\xf3\xa0\x81\x81\xf3\xa0\x81\xbf",
         "\\U000e0000\\U000e0041\\U000e007f\n", "\\U000e0000\\U000e0041\\U000e007f"},
        {"neighbours are text", "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"
                                "\xd8\x9b\xef\xbb\xbe\xf3\xa0\x82\x80",
         "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b\xef\xbb\xbe"
         "\xf3\xa0\x82\x80\n",
         "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b\xef\xbb\xbe"
         "\xf3\xa0\x82\x80"},
        {"inside bytes that are no UTF-8", "\xff\xe2\x80\xae" "a", "\xff\\u202e" "a\n", "\xff\\u202e" "a"},
        {"a sequence cut short is no character", "a\xe2\x80", "a\xe2\x80\n", "a\xe2\x80"},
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
        bool binary;  // standard output was switched to bytes as they are
    };
    const OutputCase cases[] = {
        {"--raw", false, kHostile + "\n", true},  // redirected: byte for byte
        {"--raw", true,
         "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><NAME>x\\x1b]0;pwned\\x07\\x0d\\x0aEVIL\\xc2\\x9b</NAME>\n",
         false},
        // The value is UTF-8 text, which --csv writes as it is, after the byte order mark.
        {"--csv", false, "\xef\xbb\xbfMACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,NAME\r\n"
                         "000400a112c3,1,,,,,\"x\x1b]0;pwned\x07\r\nEVIL\xc2\x9b\"\r\n", true},
        {"--csv-raw", false, "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,NAME\r\n"
                             "000400a112c3,1,,,,,\"x\x1b]0;pwned\x07\r\nEVIL\xc2\x9b\"\r\n", true},
        // On a console the CSV's line ends stay; everything else that acts on a terminal is
        // escaped, and there is no byte order mark, which a console would only show.
        {"--csv", true, "MACUAA,ADAPTERPORT,IPADDRESS,IPNETMASK,IPGATEWAY,SUBNETADDRESS,NAME\r\n"
                        "000400a112c3,1,,,,,\"x\\x1b]0;pwned\\x07\r\nEVIL\\xc2\\x9b\"\r\n", true},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.console ? " on a console" : " redirected"));
        ScriptedPlatform platform;
        platform.consoleOutput = c.console;
        platform.script.records = {kHostile};
        const ProgramRun result = runProgram(platform, {"discover", "--remote", "10.1.2.0/24", c.format});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        const auto& log = platform.script.log;
        EXPECT_EQ(std::count(log.begin(), log.end(), "binary output"), c.binary ? 1 : 0);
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

// The other ways of escaping: one line wherever it goes (a message), and only the hidden
// characters (what the console's writer adds to any text).
TEST(CliConsoleText, EscapesForOneLineAndForTheConsolesWriter) {
    struct TextCase {
        const char* name;
        std::string bytes;
        const char* line;
        const char* visible;
    };
    const TextCase cases[] = {
        {"plain", "a b", "a b", "a b"},
        {"line ends", "a\nb\r\nc", "a\\x0ab\\x0d\\x0ac", "a\nb\r\nc"},
        {"ESC and BEL", "\x1b]0;t\x07", "\\x1b]0;t\\x07", "\x1b]0;t\x07"},
        {"backslash stays", "C:\\x", "C:\\x", "C:\\x"},
        {"C1 in UTF-8", "\xc2\x9b", "\\xc2\\x9b", "\xc2\x9b"},
        {"hidden", "\xe2\x80\xae\xf3\xa0\x81\x81", "\\u202e\\U000e0041", "\\u202e\\U000e0041"},
        {"text outside ASCII", "B\xc3\xbcro \xf0\x9f\x96\xa8", "B\xc3\xbcro \xf0\x9f\x96\xa8", "B\xc3\xbcro \xf0\x9f\x96\xa8"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(consoleText::line(c.bytes), c.line);
        EXPECT_EQ(consoleText::visible(c.bytes), c.visible);
    }
}

// A value with a right-to-left override, a zero-width space and a tag character, which every
// output shows escaped on a console and keeps when redirected (JSON is ASCII either way).
const std::string kHiddenModel = "exe.\xe2\x80\xaetxt\xe2\x80\x8b\xf3\xa0\x81\x81";
const std::string kHiddenShown = "exe.\\u202etxt\\u200b\\U000e0041";
const std::string kHiddenRecord =
    "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><MODEL>" + kHiddenModel + "</MODEL>";

TEST(CliConsoleText, HiddenCharactersAreEscapedOnAConsoleAndKeptWhenRedirected) {
    struct OutputCase {
        Args args;
        bool console;
        std::string shown;  // what standard output holds of the value
    };
    const std::string json = "exe.\\u202etxt\\u200b\\udb40\\udc41";
    const Args search = {"--remote", "10.1.2.0/24"};
    auto with = [&](Args args) {
        args.insert(args.begin() + 1, search.begin(), search.end());
        return args;
    };
    const OutputCase cases[] = {
        {with({"discover"}), true, kHiddenShown},
        {with({"discover"}), false, kHiddenModel},
        {with({"discover", "--columns", "MODEL"}), true, kHiddenShown},
        {with({"discover", "--raw"}), true, kHiddenShown},
        {with({"discover", "--raw"}), false, kHiddenModel},
        {with({"discover", "--csv"}), true, kHiddenShown},
        {with({"discover", "--csv"}), false, kHiddenModel},
        {with({"discover", "--csv-raw"}), true, kHiddenShown},
        {with({"discover", "--csv-raw"}), false, kHiddenModel},
        {with({"discover", "--json"}), true, json},
        {with({"discover", "--json"}), false, json},
        {with({"list", "MODEL=x"}), true, ""},  // nothing matched: nothing to show
        {with({"watch", "--rounds", "1"}), true, kHiddenShown},
        {with({"watch", "--rounds", "1"}), false, kHiddenModel},
        {with({"watch", "--rounds", "1", "--json"}), true, json},
    };
    for (const OutputCase& c : cases) {
        std::string trace;
        for (const std::string& arg : c.args) trace += arg + " ";
        SCOPED_TRACE(trace + (c.console ? "on a console" : "redirected"));
        ScriptedPlatform platform;
        platform.consoleOutput = c.console;
        platform.script.records = {kHiddenRecord};
        platform.script.enumerateFilterSelectsNothing = true;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        if (!c.shown.empty()) {
            EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
        }
        if (c.console) {
            for (const char* hidden : {"\xe2\x80\xae", "\xe2\x80\x8b", "\xf3\xa0\x81\x81"}) {
                EXPECT_EQ(result.out.find(hidden), std::string::npos) << result.out;
                EXPECT_EQ(result.err.find(hidden), std::string::npos) << result.err;
            }
        }
    }
}

// A table on a console measures its cells as they are shown there: the column after an escaped
// value starts where it does in the other rows.
TEST(CliConsoleText, AConsolesTableMeasuresTheEscapedCells) {
    for (const bool console : {true, false}) {
        SCOPED_TRACE(console ? "on a console" : "redirected");
        ScriptedPlatform platform;
        platform.consoleOutput = console;
        platform.script.records = {
            "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><MODEL>" + kHiddenModel +
                "</MODEL><PORTSTATUS>ok</PORTSTATUS>",
            "<MACUAA>000400a112c4</MACUAA><ADAPTERPORT>1</ADAPTERPORT><MODEL>m</MODEL><PORTSTATUS>ok</PORTSTATUS>",
        };
        const ProgramRun result = runProgram(platform, {"discover"});
        ASSERT_EQ(result.status, 0) << result.err;
        std::vector<std::size_t> columns;  // where "ok" starts in each line of a record, in characters
        std::size_t start = 0;
        for (std::size_t end = result.out.find('\n'); end != std::string::npos; end = result.out.find('\n', start)) {
            const std::string line = result.out.substr(start, end - start);
            start = end + 1;
            const std::size_t ok = line.rfind("  ok");
            if (ok != std::string::npos) columns.push_back(valueText::length(line.substr(0, ok)));
        }
        ASSERT_EQ(columns.size(), 2u) << result.out;
        EXPECT_EQ(columns[0], columns[1]) << result.out;
    }
}

}  // namespace
