#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "Errors.h"
#include "discovery/DiscoveryParameters.h"

namespace {

struct ErrorCase {
    const char* what;
    // Unsigned, so that the largest code is expected as 4294967295 and not as -1.
    std::uint32_t code;
    const char* systemText;
    const char* line;
};

TEST(CliErrorText, PutsCodeAndSystemTextOnOneLine) {
    const ErrorCase cases[] = {
        {"Discover", 87, "The parameter is incorrect.\r\n", "cvnt: Discover failed with error 87: The parameter is incorrect."},
        {"Enumerate", 122, "The data area passed to a system call is too small.\r\n",
         "cvnt: Enumerate failed with error 122: The data area passed to a system call is too small."},
        // Line breaks inside the text become single blanks, whatever their kind and number.
        {"LoadLibraryExW(C:\\x\\cvntncf.dll)", 193, "is not a valid\r\napplication.\r\n\r\n",
         "cvnt: LoadLibraryExW(C:\\x\\cvntncf.dll) failed with error 193: is not a valid application."},
        {"Configure", 1460, "first\nsecond\rthird", "cvnt: Configure failed with error 1460: first second third"},
        {"Initialize", 5, "  Access is denied.  \r\n", "cvnt: Initialize failed with error 5: Access is denied."},
        // No text for the code: the line ends after the code.
        {"Discover", 4294967295u, "", "cvnt: Discover failed with error 4294967295"},
        {"Discover", 12345, "\r\n", "cvnt: Discover failed with error 12345"},
    };
    // An empty text and "\r\n" must both drop the colon too, so the blanks are cut before the text
    // is judged empty.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(errors::failureLine(c.what, c.code, c.systemText), c.line);
    }
}

// Whatever a message quotes, and however it was put together, a usage error keeps it on one
// line, without control or hidden characters, and bounded; kept again, it stays the same.
TEST(CliUsageError, ItsMessageIsOneBoundedLine) {
    const std::string bound(errors::kLongestUsageMessage, 'x');
    struct MessageCase {
        const char* name;
        std::string message;
        std::string kept;
    };
    const MessageCase cases[] = {
        {"plain", "--local takes on or off", "--local takes on or off"},
        {"controls and line breaks", "a\x1b[2J\r\nb\x07", "a\\x1b[2J\\x0d\\x0ab\\x07"},
        {"hidden", "a\xe2\x80\xae" "b", "a\\u202eb"},
        {"a path keeps its backslashes", "cannot read C:\\lab\\t.txt", "cannot read C:\\lab\\t.txt"},
        {"as long as the bound", bound, bound},
        {"one byte more", bound + "y", std::string(errors::kLongestUsageMessage - 3, 'x') + "..."},
        {"far longer", std::string(10u << 20, 'z'), std::string(errors::kLongestUsageMessage - 3, 'z') + "..."},
        // The cut does not split a character; what the escapes add counts.
        {"a cut inside a character", std::string(errors::kLongestUsageMessage - 4, 'x') + "\xc3\xbc\xc3\xbcy",
         std::string(errors::kLongestUsageMessage - 4, 'x') + "..."},
        {"an escape beyond the bound", std::string(errors::kLongestUsageMessage - 2, 'x') + "\x1b",
         std::string(errors::kLongestUsageMessage - 3, 'x') + "..."},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const UsageError error(c.message);
        EXPECT_TRUE(error.what() == c.kept) << std::string(error.what()).substr(0, 200);
        EXPECT_LE(std::string(error.what()).size(), errors::kLongestUsageMessage);
        EXPECT_EQ(UsageError(error.what()).what(), std::string(error.what()));
    }
}

// The time-out of a search as the program takes it for the firewall note and for Configure's
// timing, against the time-out the plug-in's Discover takes from the same text. Each row's value
// is the plug-in's: the first opening tag and the first closing tag, read as atoi reads it and
// saturated at the largest int, and 2000 for anything that is not a positive number.
TEST(CliSearchTimeout, IsTheTimeOutThePluginReads) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"", 2000},
        {"<LocalSubnets>1</LocalSubnets>", 2000},
        {"<TIMEOUT>5000</TIMEOUT>", 5000},
        // The first closing tag comes before the first value: the element is empty.
        {"</TIMEOUT><TIMEOUT>5000</TIMEOUT>", 2000},
        {"<TIMEOUT>99999999999</TIMEOUT>", 2147483647},
        {"<TIMEOUT>2147483648</TIMEOUT>", 2147483647},
        {"<TIMEOUT>99999999999999999999</TIMEOUT>", 2147483647},
        {"<TIMEOUT>2147483647</TIMEOUT>", 2147483647},
        {"<TIMEOUT> +700ms</TIMEOUT>", 700},
        {"<TIMEOUT>1e3</TIMEOUT>", 1},
        {"<TIMEOUT>0</TIMEOUT>", 2000},
        {"<TIMEOUT>-5000</TIMEOUT>", 2000},
        {"<TIMEOUT>-99999999999</TIMEOUT>", 2000},
        {"<TIMEOUT></TIMEOUT>", 2000},
        {"<TIMEOUT>soon</TIMEOUT>", 2000},
        {"<TIMEOUT>5000", 2000},
        {"5000</TIMEOUT>", 2000},
        {"<timeout>5000</timeout>", 2000},
        {"<TIMEOUT>400</TIMEOUT><TIMEOUT>900</TIMEOUT>", 400},
        {"<TIMEOUT><TIMEOUT>900</TIMEOUT>", 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(errors::searchTimeoutMs(c.first), c.second);
        const DiscoveryParameters plugin = readDiscoveryParameters(c.first);
        EXPECT_EQ(plugin.replacesTimeout ? plugin.timeout : kDefaultDiscoveryTimeout, c.second);
    }
}

}  // namespace
