/*
 * Checks that appended lines come back in order, empty ones included, and that filtering leaves a
 * container that can go on growing.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/TextLines.h"

namespace {

using Views = std::vector<std::string_view>;

TEST(TextLines, LinesComeBackInOrderOfAppending) {
    TextLines lines;
    EXPECT_TRUE(lines.empty());
    lines.append("A 1 x");
    lines.append("");
    // The pieces in braces are joined into one line, with nothing put between them.
    lines.append({"SUBNETADDRESS ", "10.1.2.0"});
    // Even an empty list of pieces counts as a line, hence the size of 4.
    lines.append({});
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.views(), (Views{"A 1 x", "", "SUBNETADDRESS 10.1.2.0", ""}));
    EXPECT_EQ(lines[2], "SUBNETADDRESS 10.1.2.0");
    lines.clear();
    EXPECT_TRUE(lines.views().empty());
}

TEST(TextLines, KeepIfLeavesOutTheRefusedLinesOnly) {
    TextLines lines;
    // The two neighbouring "drop" lines check that removing one does not skip the next.
    for (const char* line : {"keep 1", "drop", "keep 2", "drop", "drop", "keep 3"}) lines.append(line);
    lines.keepIf([](std::string_view line) { return line != "drop"; });
    EXPECT_EQ(lines.views(), (Views{"keep 1", "keep 2", "keep 3"}));
    lines.append("after");  // appending goes on after the lines that were left out
    EXPECT_EQ(lines.views(), (Views{"keep 1", "keep 2", "keep 3", "after"}));
    lines.keepIf([](std::string_view) { return false; });
    EXPECT_TRUE(lines.empty());
}

}  // namespace
