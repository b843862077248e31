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

// One object serves reply after reply: growing past its room keeps the lines appended before,
// clearing keeps the room, and a moved-from object is empty and usable.
TEST(TextLines, ServesOneReplyAfterAnother) {
    TextLines lines;
    lines.reserve(8, 2);
    std::vector<std::string> expected;
    for (int at = 0; at < 200; ++at) {
        expected.push_back("LINE " + std::to_string(at) + std::string(static_cast<std::size_t>(at % 17), 'x'));
        lines.append(expected.back());
    }
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t at = 0; at < expected.size(); ++at) EXPECT_EQ(lines[at], expected[at]);

    const char* const room = lines[0].data();
    lines.clear();
    lines.append({"A ", "1"});
    EXPECT_EQ(lines.views(), (Views{"A 1"}));
    EXPECT_EQ(lines[0].data(), room);  // the same block, not a new one

    TextLines moved(std::move(lines));
    EXPECT_EQ(moved.views(), (Views{"A 1"}));
    EXPECT_TRUE(lines.empty());  // NOLINT(bugprone-use-after-move): a moved-from object is empty
    lines.append("again");
    EXPECT_EQ(lines.views(), (Views{"again"}));
    moved = std::move(lines);
    EXPECT_EQ(moved.views(), (Views{"again"}));
}

}  // namespace
