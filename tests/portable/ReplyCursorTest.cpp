/*
 * Checks how ReplyCursor moves through a fixed run of bytes and how it refuses to leave it.
 * Successful reads, skips and slices advance the position, failed ones change nothing, and at()
 * yields a separate cursor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "protocol/ReplyCursor.h"

namespace {

// The bytes all differ, so a value read also shows the offset it came from.
const std::uint8_t kBytes[] = {0x12, 0x34, 0x56, 0x78, 0x9a};

TEST(ReplyCursor, ReadsAreBigEndianAndAdvance) {
    ReplyCursor cursor(kBytes, sizeof kBytes);
    std::uint16_t word = 0;
    ASSERT_TRUE(cursor.readU16(word));
    EXPECT_EQ(word, 0x1234);
    std::uint8_t byte = 0;
    ASSERT_TRUE(cursor.readU8(byte));
    EXPECT_EQ(byte, 0x56);
    EXPECT_EQ(cursor.offset(), 3u);
    EXPECT_EQ(cursor.remaining(), 2u);

    ReplyCursor whole(kBytes, sizeof kBytes);
    std::uint32_t value = 0;
    ASSERT_TRUE(whole.readU32(value));
    EXPECT_EQ(value, 0x12345678u);
}

// A read that does not fit fails and leaves the position and the output alone.
TEST(ReplyCursor, ReadsPastTheEndFail) {
    ReplyCursor cursor(kBytes, sizeof kBytes);
    // Leaves one byte, so each request for two or more must fail while a single byte can still be
    // read.
    ASSERT_TRUE(cursor.skip(4));
    std::uint16_t word = 7;
    std::uint32_t value = 7;
    std::string text = "kept";
    EXPECT_FALSE(cursor.readU16(word));
    EXPECT_FALSE(cursor.readU32(value));
    EXPECT_FALSE(cursor.readBytes(2, text));
    EXPECT_FALSE(cursor.skip(2));
    ReplyCursor part(nullptr, 0);
    EXPECT_FALSE(cursor.slice(2, part));
    EXPECT_EQ(word, 7);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(cursor.offset(), 4u);

    // The last byte is still there after the failures above. The second read finds nothing and
    // leaves 0x9a in place.
    std::uint8_t byte = 0;
    EXPECT_TRUE(cursor.readU8(byte));
    EXPECT_FALSE(cursor.readU8(byte));
    EXPECT_EQ(byte, 0x9a);
    // A length of zero succeeds even at the end, and readBytes then empties the text instead of
    // keeping it.
    EXPECT_TRUE(cursor.skip(0));
    EXPECT_TRUE(cursor.readBytes(0, text));
    EXPECT_EQ(text, "");
}

TEST(ReplyCursor, SliceIsBoundedToItsBytes) {
    ReplyCursor cursor(kBytes, sizeof kBytes);
    cursor.skip(1);
    ReplyCursor part(nullptr, 0);
    // Taking the slice moves the parent past it, from 1 to 3.
    ASSERT_TRUE(cursor.slice(2, part));
    EXPECT_EQ(cursor.offset(), 3u);
    EXPECT_EQ(part.remaining(), 2u);
    std::string text;
    // The parent has a third byte, 0x78, but the slice must not reach it.
    EXPECT_FALSE(part.readBytes(3, text));
    ASSERT_TRUE(part.readBytes(2, text));
    EXPECT_EQ(text, "\x34\x56");
    EXPECT_EQ(part.at(0).remaining(), 2u);  // offsets count from the slice's first byte
}

TEST(ReplyCursor, AtCountsFromTheFirstByte) {
    ReplyCursor cursor(kBytes, sizeof kBytes);
    cursor.skip(3);
    const struct {
        // An offset at or past the end gives an empty cursor. The last row is the largest size_t,
        // which would wrap round if a bounds check added to it.
        std::size_t offset;
        std::size_t remaining;
    } cases[] = {{0, 5}, {4, 1}, {5, 0}, {6, 0}, {static_cast<std::size_t>(-1), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        ReplyCursor moved = cursor.at(c.offset);
        EXPECT_EQ(moved.remaining(), c.remaining);
        std::uint8_t byte = 0;
        EXPECT_EQ(moved.readU8(byte), c.remaining > 0);
    }
    // at() left the original where skip(3) had put it.
    EXPECT_EQ(cursor.offset(), 3u);

    ReplyCursor empty(nullptr, 12);  // no bytes, whatever the size says
    EXPECT_EQ(empty.remaining(), 0u);
}

}  // namespace
