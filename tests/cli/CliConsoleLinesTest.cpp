#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "ValueText.h"

namespace {

std::string repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

// Each LF as CR LF, a CR LF as it is.
std::string withCrLf(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n' && (shown.empty() || shown.back() != '\r')) shown += '\r';
        shown += c;
    }
    return shown;
}

std::vector<std::string> piecesOf(const std::string& text, std::size_t chunk) {
    ConsoleLines lines;
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        const std::size_t size = std::min(chunk, text.size() - at);
        for (std::string& piece : lines.add(text.data() + at, size)) pieces.push_back(std::move(piece));
    }
    for (std::string& piece : lines.rest()) pieces.push_back(std::move(piece));
    EXPECT_TRUE(lines.empty());
    return pieces;
}

// The pieces that a console is given: the whole text, each piece whole UTF-8 characters and
// whole lines, but for a line longer than a piece and the start of a line held to the end.
TEST(CliConsoleLines, PiecesAreWholeLinesOfWholeCharacters) {
    struct TextCase {
        const char* what;
        std::string text;
        bool longLine;
    };
    const TextCase cases[] = {
        {"ASCII", "MACUAA  ADAPTERPORT\n000400a112c3  1\n", false},
        {"Latin-1 text", "LOCATION=B\xc3\xbcro 3, S\xc3\xbc" "d\n", false},
        {"CJK", "\xe6\x9d\xb1\xe4\xba\xac\xe6\x9c\xac\xe7\xa4\xbe\n", false},
        {"above U+FFFF", "Drucker \xf0\x9f\x96\xa8\n", false},
        {"escaped control bytes", "NAME=\\x1b[2J\\x07\n", false},
        {"a long table line", repeated("\xc3\xbc\xe6\x9d\xb1\xf0\x9f\x96\xa8", 1500) + "\n", false},
        {"a line longer than a piece", repeated("\xe6\x97\xa5\xf0\x9f\x96\xa8x", 4000) + "\n", true},
        {"lines that fill a piece and more", repeated(repeated("\xe6\x97\xa5", 99) + "\n", 200), false},
        {"CR LF, no end at the end", "a\r\nb\nc \xf0\x9f\x96\xa8", false},
    };
    for (const TextCase& c : cases) {
        for (const std::size_t chunk : {c.text.size(), std::size_t(1), std::size_t(2), std::size_t(7)}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(chunk) + " bytes at a time");
            const std::vector<std::string> pieces = piecesOf(c.text, chunk);
            std::string all;
            for (const std::string& piece : pieces) {
                ASSERT_FALSE(piece.empty());
                EXPECT_LE(piece.size(), ConsoleLines::kPieceBytes);
                EXPECT_TRUE(valueText::isUtf8(piece)) << "a character cut at byte " << all.size() + piece.size();
                const bool last = &piece == &pieces.back();
                const bool lineEnds = piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0;
                if (!c.longLine && !(last && c.text.back() != '\n')) {
                    EXPECT_TRUE(lineEnds) << "a line cut at byte " << all.size() + piece.size();
                }
                all += piece;
            }
            EXPECT_EQ(all, withCrLf(c.text));
        }
    }
}

// Bytes that are not UTF-8 are no characters to keep whole: they pass as they are, and a long
// line of them is cut at the piece's size.
TEST(CliConsoleLines, BytesThatAreNotUtf8PassAsTheyAre) {
    const std::string stray = repeated("caf\xe9 \x80\xff ", 3000) + "\n";
    const std::vector<std::string> pieces = piecesOf(stray, 3);
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    EXPECT_EQ(all, withCrLf(stray));
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.front().size(), ConsoleLines::kPieceBytes - 1);  // the last byte waits: it may begin a sequence
}

}  // namespace
