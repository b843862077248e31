/*
 * Feeds a table of calls, codes and raw system texts to errors::failureLine and compares each
 * result with the complete expected line. The rows cover trailing line ends, breaks inside the
 * text, outer blanks, and texts that are empty or nothing but a line break.
 */
#include <gtest/gtest.h>

#include <string>

#include "Errors.h"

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

}  // namespace
