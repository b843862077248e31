/*
 * Checks ByteBuffer through its public calls: a byte store that hands out its unread part through
 * data() and remaining() and carries an error code and an aux code beside it. The usual pattern is
 * to fill a buffer from counting() or bytes(), move its read position with skip() or takeLast(),
 * and compare content() with the bytes expected. Tests that care about storage compare raw data()
 * pointers as well. Each test builds its own buffers, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"

namespace {

// The buffer's content: its remaining bytes from data().
std::vector<std::uint8_t> content(const ByteBuffer& buffer) {
    // The bytes are copied out, so a result taken before a call still shows the old content
    // afterwards. With nothing remaining both pointers are equal and the vector is empty.
    return std::vector<std::uint8_t>(buffer.data(), buffer.data() + buffer.remaining());
}

// The cast keeps the low 8 bits, so 0 to 255 come through unchanged. Where a call passes
// bytes({10}).data(), the vector dies at the end of that statement, so the buffer has to hold its
// own copy.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> result;
    for (int value : values) result.push_back(static_cast<std::uint8_t>(value));
    return result;
}

// 0, 1, 2, ... count - 1.
std::vector<std::uint8_t> counting(std::uint32_t count) {
    // Each element equals its index, so a byte's value tells where it came from. Past 255 the
    // values wrap: element 256 is 0 again and element 4095 is 255.
    std::vector<std::uint8_t> result(count);
    for (std::uint32_t i = 0; i < count; ++i) result[i] = static_cast<std::uint8_t>(i);
    return result;
}

TEST(ByteBuffer, ConstructorsMakeTheContentAndZeroCodes) {
    const std::uint8_t five[] = {1, 2, 3, 4, 5};
    // The zero count is written 0u, which fits an unsigned parameter exactly; a plain 0 would
    // convert just as readily to a null pointer, which is the first argument of the bytes form.
    const struct {
        const char* what;
        ByteBuffer buffer;
        // The text with a NUL inside is built with an explicit length of 3, because
        // std::string("A\0B") would stop after the A and test nothing new.
        std::vector<std::uint8_t> content;
    } cases[] = {
        {"count and fill", ByteBuffer(3, 0xAB), bytes({0xAB, 0xAB, 0xAB})},
        {"the empty buffer", ByteBuffer(0u, 0xFF), {}},
        {"bytes", ByteBuffer(five, 5), bytes({1, 2, 3, 4, 5})},
        {"the first bytes", ByteBuffer(five, 2), bytes({1, 2})},
        {"no bytes", ByteBuffer(five, 0), {}},
        {"null bytes: the count is ignored", ByteBuffer(nullptr, 5), {}},
        {"text without its NUL", ByteBuffer(std::string("AB")), bytes({'A', 'B'})},
        {"text with a NUL inside", ByteBuffer(std::string("A\0B", 3)), bytes({'A', 0, 'B'})},
        {"the empty text", ByteBuffer(std::string()), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.buffer.remaining(), c.content.size());
        EXPECT_EQ(content(c.buffer), c.content);
        EXPECT_EQ(c.buffer.getErrorCode(), 0u);
        EXPECT_EQ(c.buffer.getAuxCode(), 0u);
    }
}

// The remaining field is the count after the skip. It also gives the expected content, since a
// skip can only remove bytes from the front.
struct SkipCase {
    std::uint32_t size;
    std::uint32_t skip;
    bool compact;
    std::uint32_t remaining;
};

// A skip is all or nothing: of 12 bytes, skipping 12 leaves 0, but skipping 13 leaves all 12
// instead of stopping at the end.
TEST(ByteBuffer, SkipAdvancesOnlyWhenEnoughBytesRemain) {
    const SkipCase cases[] = {
        {12, 12, false, 0},   // everything
        {12, 4, false, 8},
        {12, 0, false, 12},
        {12, 20, false, 12},  // more than there is: nothing moves, no error
        {12, 13, false, 12},
        {12, 4, true, 8},
        {12, 20, true, 12},   // nothing skipped, still compacted
        {12, 12, true, 0},
        {0, 0, false, 0},
        {0, 1, true, 0},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, skip " << c.skip << (c.compact ? " compact" : ""));
        const std::vector<std::uint8_t> all = counting(c.size);
        ByteBuffer buffer(all.data(), c.size);
        buffer.skip(c.skip, c.compact);
        EXPECT_EQ(buffer.remaining(), c.remaining);
        // What stays is the tail of the input: with 12 bytes and a skip of 4, remaining is 8 and
        // the expected bytes are 4 to 11.
        EXPECT_EQ(content(buffer), std::vector<std::uint8_t>(all.end() - c.remaining, all.end()));
        EXPECT_EQ(content(ByteBuffer(buffer)), content(buffer));  // a copy holds the same content
    }
}

TEST(ByteBuffer, SkipWithoutCompactionKeepsTheBytesInPlace) {
    const std::vector<std::uint8_t> all = counting(12);
    ByteBuffer buffer(all.data(), 12);
    const std::uint8_t* start = buffer.data();
    buffer.skip(5, false);
    // Comparing pointers instead of bytes shows that only the read position moved. A compacting
    // skip could give equal content at another address.
    EXPECT_EQ(buffer.data(), start + 5);
    // After the first skip 7 bytes remain. The 12 asked for equals the original size, so this also
    // shows that the limit is what remains and not what was stored.
    buffer.skip(12, false);  // too many: unchanged
    EXPECT_EQ(buffer.data(), start + 5);
    buffer.skip(7, false);
    EXPECT_EQ(buffer.remaining(), 0u);
    // The position may stand one past the last byte. The pointer can be compared there, but there
    // is nothing to read.
    EXPECT_EQ(buffer.data(), start + 12);
    EXPECT_TRUE(content(ByteBuffer(buffer)).empty());
}

TEST(ByteBuffer, CompactedContentIsTheWholeStorage) {
    const std::vector<std::uint8_t> all = counting(10);
    ByteBuffer buffer(all.data(), 10);
    buffer.skip(4, true);
    EXPECT_EQ(content(buffer), bytes({4, 5, 6, 7, 8, 9}));
    // Afterwards it behaves as a buffer made from those six bytes.
    buffer.append(bytes({10}).data(), 1);
    EXPECT_EQ(content(buffer), bytes({4, 5, 6, 7, 8, 9, 10}));
    std::uint8_t out[7] = {};
    // Seven is the whole content, the six bytes kept plus the one appended, so the call succeeds
    // and the result shows them in order.
    EXPECT_TRUE(buffer.takeLast(out, 7));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 7), bytes({4, 5, 6, 7, 8, 9, 10}));
}

TEST(ByteBuffer, CopyHoldsOnlyTheContentAndBothCodes) {
    const std::vector<std::uint8_t> all = counting(10);
    ByteBuffer source(all.data(), 10);
    // Leaves four skipped bytes in front of the source's read position, so a copy of the whole
    // storage could be told from a copy of the content: 10 - 4 = 6 bytes.
    source.skip(4, false);
    source.setErrorCode(10054);
    source.setAuxCode(6);

    const ByteBuffer copy(source);
    EXPECT_EQ(copy.remaining(), 6u);
    EXPECT_EQ(content(copy), bytes({4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(copy.getErrorCode(), 10054u);
    EXPECT_EQ(copy.getAuxCode(), 6u);
    EXPECT_NE(copy.data(), source.data());  // its own storage

    // The skipped bytes are gone from the copy: nothing lies in front of its read position.
    ByteBuffer again(copy);
    std::uint8_t out[6] = {};
    EXPECT_TRUE(again.takeLast(out, 6));
    // Taking all 6 left the content as it was, so 7 is one too many. The array has room for 6
    // only, so the refusal must come before anything is written.
    EXPECT_FALSE(again.takeLast(out, 7));

    // Starts with three bytes of its own, which must be gone after the assignment and not stand in
    // front of the new ones.
    ByteBuffer assigned(3, 0);
    assigned = source;
    EXPECT_EQ(content(assigned), bytes({4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(assigned.getErrorCode(), 10054u);
    EXPECT_EQ(assigned.getAuxCode(), 6u);
    ByteBuffer& same = assigned;
    // Both sides are the same object, so an assignment that released its old storage before
    // reading the source would lose the content.
    assigned = same;  // self-assignment keeps the content
    EXPECT_EQ(content(assigned), bytes({4, 5, 6, 7, 8, 9}));
}

TEST(ByteBuffer, AppendKeepsTheReadPositionsDistanceFromTheStart) {
    ByteBuffer buffer(bytes({1, 2, 3, 4, 5}).data(), 5);
    buffer.skip(2, false);
    buffer.setErrorCode(7);
    buffer.setAuxCode(8);
    // Enough bytes that the storage has to move.
    const std::vector<std::uint8_t> more = counting(3);
    // Three unread bytes plus three new ones make 6. The two skipped bytes must not come back into
    // view when the storage is replaced.
    buffer.append(more.data(), 3);
    EXPECT_EQ(buffer.remaining(), 6u);
    EXPECT_EQ(content(buffer), bytes({3, 4, 5, 0, 1, 2}));  // data() still at the third of the first five
    EXPECT_EQ(buffer.getErrorCode(), 7u);  // codes unchanged
    EXPECT_EQ(buffer.getAuxCode(), 8u);

    const std::vector<std::uint8_t> big = counting(4096);
    buffer.append(big.data(), 4096);
    EXPECT_EQ(buffer.remaining(), 6u + 4096u);
    EXPECT_EQ(buffer.data()[0], 3);
    // The last byte: 6 were there before, and element 4095 of the counting run is 4095 mod 256 =
    // 255.
    EXPECT_EQ(buffer.data()[6 + 4095], 255);
}

TEST(ByteBuffer, AppendOfNothingChangesNothing) {
    ByteBuffer buffer(bytes({1, 2}).data(), 2);
    buffer.append(nullptr, 5);  // null bytes: nothing, whatever the count
    buffer.append(bytes({9}).data(), 0);
    buffer.append(ByteBuffer(0u, 0xFF));
    EXPECT_EQ(content(buffer), bytes({1, 2}));
}

TEST(ByteBuffer, AppendOfAnotherBufferTakesItsContentOnly) {
    ByteBuffer other(bytes({1, 2, 3, 4}).data(), 4);
    // Only the 4 is still unread, so it alone may be appended; the three skipped bytes stay
    // behind.
    other.skip(3, false);
    other.setErrorCode(99);
    ByteBuffer buffer(bytes({7}).data(), 1);
    buffer.append(other);
    EXPECT_EQ(content(buffer), bytes({7, 4}));
    EXPECT_EQ(buffer.getErrorCode(), 0u);  // the other's codes stay with it
    EXPECT_EQ(content(other), bytes({4}));
}

TEST(ByteBuffer, AppendOfItsOwnBytes) {
    ByteBuffer buffer(bytes({1, 2, 3}).data(), 3);
    buffer.skip(1, false);
    // The source lies in the storage that is being enlarged, so its bytes must be read before the
    // old storage is given up. The content 2, 3 becomes 2, 3, 2, 3.
    buffer.append(buffer);  // its own content, while the storage grows
    EXPECT_EQ(content(buffer), bytes({2, 3, 2, 3}));
    // From the second unread byte, two bytes are 3 and 2, which land at the end.
    buffer.append(buffer.data() + 1, 2);  // a pointer into its own storage
    EXPECT_EQ(content(buffer), bytes({2, 3, 2, 3, 3, 2}));
}

// The count is both the number asked for and, when taken is true, the number that remains
// afterwards.
struct TakeLastCase {
    std::uint32_t size;
    std::uint32_t skipped;
    std::uint32_t count;
    bool taken;
};

// The bytes taken are copied out but not removed; it is the bytes before them that go. With 10
// bytes and a count of 4, out gets 6 to 9 and the buffer's content is 6 to 9 too.
TEST(ByteBuffer, TakeLastLeavesExactlyThoseBytes) {
    const TakeLastCase cases[] = {
        {3, 0, 4, false},   // fewer remain: false, nothing changes
        {10, 0, 4, true},   // the last 4 copied, 4 remain
        {10, 0, 10, true},
        {10, 0, 0, true},   // nothing to take: the content becomes empty
        {10, 7, 4, false},  // skipped bytes do not count
        {10, 6, 4, true},
        {0, 0, 0, true},
        {0, 0, 1, false},
    };
    for (const TakeLastCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.skipped << " skipped, take " << c.count);
        const std::vector<std::uint8_t> all = counting(c.size);
        ByteBuffer buffer(all.data(), c.size);
        buffer.skip(c.skipped, false);
        const std::vector<std::uint8_t> before = content(buffer);
        // One guard byte more than count shows a write past the end. It also keeps the vector from
        // being empty when count is 0.
        std::vector<std::uint8_t> out(c.count + 1, 0xEE);
        EXPECT_EQ(buffer.takeLast(out.data(), c.count), c.taken);
        if (c.taken) {
            EXPECT_EQ(buffer.remaining(), c.count);
            const std::vector<std::uint8_t> last(all.end() - c.count, all.end());
            EXPECT_EQ(content(buffer), last);  // the read position is left in front of them
            EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.count), last);
        } else {
            EXPECT_EQ(content(buffer), before);
            // A refused call must leave the output alone as well, so every byte still has its fill
            // value.
            EXPECT_EQ(out, std::vector<std::uint8_t>(c.count + 1, 0xEE));
        }
        EXPECT_EQ(out.back(), 0xEE);  // nothing written past count
    }
}

TEST(ByteBuffer, ClearEmptiesTheBufferAndResetsBothCodes) {
    ByteBuffer buffer(bytes({1, 2, 3}).data(), 3);
    // With the read position at 1, a clear that dropped the bytes but kept the position would be
    // noticed at the append below.
    buffer.skip(1, false);
    buffer.setErrorCode(10054);
    buffer.setAuxCode(3);
    buffer.clear();
    EXPECT_EQ(buffer.remaining(), 0u);
    EXPECT_EQ(buffer.getErrorCode(), 0u);
    EXPECT_EQ(buffer.getAuxCode(), 0u);
    buffer.append(bytes({4}).data(), 1);  // the read position is at the start again
    EXPECT_EQ(content(buffer), bytes({4}));
}

TEST(ByteBuffer, CodesArePlainStores) {
    ByteBuffer buffer(0u, 0xFF);
    const std::uint32_t codes[] = {0, 1, 6, 10054, 0xFFFFFFFFu};
    for (std::uint32_t code : codes) {
        SCOPED_TRACE(code);
        buffer.setErrorCode(code);
        // The second code is the bitwise complement of the first, so the two always differ and a
        // setter or getter that reached the wrong one would fail. For 0 the pair is 0 and
        // 0xFFFFFFFF.
        buffer.setAuxCode(code ^ 0xFFFFFFFFu);
        EXPECT_EQ(buffer.getErrorCode(), code);
        EXPECT_EQ(buffer.getAuxCode(), code ^ 0xFFFFFFFFu);
    }
}

}  // namespace

namespace {

// Numbers go on the wire most significant byte first (network byte order), after what is there.
TEST(ByteBuffer, NumbersAreAppendedBigEndian) {
    struct NumberCase {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing. It
        // lets 16-bit and 32-bit appends share one loop.
        void (*append)(ByteBuffer&);
        std::vector<std::uint8_t> expected;
    };
    const NumberCase cases[] = {
        {"16 bits", [](ByteBuffer& b) { b.appendU16(0x0102); }, bytes({0xAA, 0x01, 0x02})},
        {"16 bits, all set", [](ByteBuffer& b) { b.appendU16(0xFFFF); }, bytes({0xAA, 0xFF, 0xFF})},
        {"32 bits", [](ByteBuffer& b) { b.appendU32(0x0A010203u); }, bytes({0xAA, 0x0A, 0x01, 0x02, 0x03})},
        {"32 bits, high byte set", [](ByteBuffer& b) { b.appendU32(0xC0A80001u); }, bytes({0xAA, 0xC0, 0xA8, 0x00, 0x01})},
        {"zero", [](ByteBuffer& b) { b.appendU32(0); }, bytes({0xAA, 0, 0, 0, 0})},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One byte is already present, so each expected list begins with 0xAA and shows that the
        // number goes behind it: 0x0102 gives AA 01 02.
        ByteBuffer buffer(1u, 0xAA);
        c.append(buffer);
        EXPECT_EQ(content(buffer), c.expected);
    }
}

}  // namespace
