#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "Errors.h"
#include "discovery/DiscoveryParameters.h"

namespace {

struct ErrorCase {
    const char* what;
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
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(errors::failureLine(c.what, c.code, c.systemText), c.line);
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
