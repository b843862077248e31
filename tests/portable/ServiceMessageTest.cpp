/*
 * Checks both directions of ServiceMessage: composing a query from encoded questions, and reading
 * the header and body of a received datagram. A message starts with a header of six big-endian
 * words, the third of which holds the question count when a query is serialized; the rest follows
 * from offset 12. The last tests cover the text results a message collects and how a caller copies
 * or takes them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ServiceMessage.h"
#include "text/TextLines.h"
#include "net/ByteBuffer.h"
#include "protocol/ServiceQuestion.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes contentOf(const ByteBuffer& buffer) { return Bytes(buffer.data(), buffer.data() + buffer.remaining()); }

// The message is taken by non-const reference because serialize changes it; a second call on the
// same message gives a longer result.
Bytes serialized(ServiceMessage& message) {
    // The typed zero selects the constructor with size and fill byte; a plain 0 could also be read
    // as a null data pointer.
    ByteBuffer out(std::uint32_t{0}, 0xFF);
    message.serialize(out);
    return contentOf(out);
}

// Writes one label: a length byte, then the characters without a terminating zero. The length must
// match the text, since it also sets where the copy ends.
void appendText(Bytes& bytes, std::uint8_t length, const char* text) {
    bytes.push_back(length);
    bytes.insert(bytes.end(), text, text + length);
}

TEST(ServiceMessage, DiscoveryQueryBytes) {
    ServiceMessage message;
    message.addQuestion(encodeServiceQuestion({"_host-config", "_udp", "local"}, 33, 1));
    message.addQuestion(encodeServiceQuestion({"_network-scan", "_tcp", "local"}, 33, 1));

    // The 0x02 at offset 5 is the low byte of the question count. No call sets it: it comes from
    // the two questions added.
    Bytes expected = {0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    appendText(expected, 0x0c, "_host-config");
    appendText(expected, 0x04, "_udp");
    appendText(expected, 0x05, "local");
    // The zero byte ends the name; then 33 (0x0021) and 1 follow as big-endian words.
    expected.insert(expected.end(), {0x00, 0x00, 0x21, 0x00, 0x01});
    appendText(expected, 0x0d, "_network-scan");
    appendText(expected, 0x04, "_tcp");
    appendText(expected, 0x05, "local");
    expected.insert(expected.end(), {0x00, 0x00, 0x21, 0x00, 0x01});
    // 12 header bytes, 29 for the first question and 30 for the second, whose first label is one
    // character longer.
    ASSERT_EQ(expected.size(), 71u);

    EXPECT_EQ(serialized(message), expected);
    EXPECT_EQ(message.questionCount(), 2);
}

TEST(ServiceMessage, QuestionRecordWordsAreBigEndian) {
    const Bytes question = contentOf(encodeServiceQuestion({"a", "bc"}, 0x1234, 0x8001));
    EXPECT_EQ(question, (Bytes{0x01, 'a', 0x02, 'b', 'c', 0x00, 0x12, 0x34, 0x80, 0x01}));
    // Without labels the name is just its ending zero, followed by the two words.
    EXPECT_EQ(contentOf(encodeServiceQuestion({}, 1, 1)), (Bytes{0x00, 0x00, 0x01, 0x00, 0x01}));
}

TEST(ServiceMessage, NewMessageIsTwelveZeroBytes) {
    ServiceMessage message;
    for (int i = 0; i < ServiceMessage::kHeaderWords; ++i) EXPECT_EQ(message.header(i), 0) << i;
    EXPECT_EQ(message.body().remaining(), 0u);
    // A message without questions still gives a full header.
    EXPECT_EQ(serialized(message), Bytes(12, 0));
}

TEST(ServiceMessage, OnlyNonEmptyQuestionsCount) {
    ServiceMessage message;
    message.addQuestion(ByteBuffer(std::uint32_t{0}, 0xFF));
    EXPECT_EQ(message.questionCount(), 0);

    ByteBuffer consumed(std::string("abc"));
    consumed.skip(3, false);  // bytes in storage but no content
    message.addQuestion(consumed);
    EXPECT_EQ(message.questionCount(), 0);

    ByteBuffer question = encodeServiceQuestion({"_host-config", "_udp", "local"}, 33, 1);
    // 24 bytes of name with its length bytes, its ending zero and two words of two bytes.
    ASSERT_EQ(question.remaining(), 29u);
    message.addQuestion(question);
    question.clear();  // the message keeps its own copy
    EXPECT_EQ(message.questionCount(), 1);
    const Bytes bytes = serialized(message);
    // 12 + 29: the two empty questions added neither bytes nor a count, so the real one starts
    // right at offset 12.
    ASSERT_EQ(bytes.size(), 41u);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(bytes[12], 0x0c);
}

TEST(ServiceMessage, SerializeAppendsEachTime) {
    ServiceMessage message;
    message.addQuestion(ByteBuffer(std::string("q")));
    // The output buffer is new on each call, so the growth comes from the message: 12 header bytes
    // and "q" make 13, and the second call adds another 13 to those kept from the first.
    EXPECT_EQ(serialized(message).size(), 13u);
    EXPECT_EQ(serialized(message).size(), 26u);
}

TEST(ServiceMessage, HeaderOfReceivedDatagram) {
    // Twelve header bytes and two of body. Words such as 0xabcd and 0xfffe have the top bit set,
    // so a sign carried over from a byte would show.
    const Bytes datagram = {0x12, 0x34, 0x84, 0x00, 0x00, 0x01, 0x00, 0x02, 0xab, 0xcd, 0xff, 0xfe, 0x07, 0x08};
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    ServiceMessage message(received);
    const std::uint16_t words[] = {0x1234, 0x8400, 0x0001, 0x0002, 0xabcd, 0xfffe};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(message.header(i), words[i]) << i;
    // An index outside 0 to 5 gives 0 and does not reach into the body.
    EXPECT_EQ(message.header(6), 0);
    EXPECT_EQ(message.header(-1), 0);
    EXPECT_EQ(contentOf(message.body()), (Bytes{0x07, 0x08}));
    EXPECT_EQ(contentOf(message.datagram()), datagram);
    EXPECT_EQ(message.recordsOffset(), 12u);
}

TEST(ServiceMessage, ShortAndExactDatagrams) {
    const struct {
        std::uint32_t size;
        std::uint32_t bodyRemaining;
        std::uint32_t recordsOffset;
        std::uint16_t firstWord;
    } cases[] = {
        {0, 0, 0, 0},
        {11, 11, 0, 0},   // too short for a header: all zero, read from the first byte
        {12, 0, 12, 0x0102},
        {13, 1, 12, 0x0102},
    };
    Bytes bytes;
    for (int i = 1; i <= 13; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const ByteBuffer received(bytes.data(), c.size);
        ServiceMessage message(received);
        EXPECT_EQ(message.header(0), c.firstWord);
        EXPECT_EQ(message.body().remaining(), c.bodyRemaining);
        EXPECT_EQ(message.recordsOffset(), c.recordsOffset);
        EXPECT_EQ(message.datagram().remaining(), c.size);
        // Shows where the body starts: 11 - 11 = 0 for the short datagram, 13 - 1 = 12 for the
        // long one. An empty body has no byte to look at.
        if (c.bodyRemaining > 0) {
            EXPECT_EQ(*message.body().data(), bytes[c.size - c.bodyRemaining]);
        }
    }
}

TEST(ServiceMessage, ReceivedFromBufferWithReadPosition) {
    // Only the received buffer's content is the datagram.
    ByteBuffer received(std::string("xx"));
    // The two bytes "xx" stand before this header in storage. Once they are skipped, the first
    // word must be 9; counted from the start of storage it would be 0x7878.
    const Bytes header = {0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55};
    received.append(header.data(), static_cast<std::uint32_t>(header.size()));
    received.skip(2, false);
    ServiceMessage message(received);
    EXPECT_EQ(message.header(0), 9);
    EXPECT_EQ(contentOf(message.body()), Bytes{0x55});
    EXPECT_EQ(contentOf(message.datagram()), header);
}

TEST(ServiceMessage, CopyResultsReplacesTheList) {
    ServiceMessage message;
    message.addResult("first");
    message.addResult("");
    message.addResult("third");
    // The list starts longer than the results, so an entry left over would be noticed. The empty
    // result must survive as an entry of its own.
    std::list<std::string> out = {"old 1", "old 2", "old 3", "old 4"};
    message.copyResults(out);
    EXPECT_EQ(out, (std::list<std::string>{"first", "", "third"}));

    ServiceMessage empty;
    // Having no results clears the list too; it does not leave the earlier ones standing.
    empty.copyResults(out);
    EXPECT_TRUE(out.empty());
}

// A reply is read where it lies: the message refers to the received buffer, and only a caller
// of body() gets a copy of its own to move about in.
TEST(ServiceMessage, ReadsTheReceivedDatagramInPlace) {
    const Bytes datagram = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0x08};
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    ServiceMessage message(received);
    // The same address, not just equal content: no copy was made, so the received buffer has to
    // outlive the message.
    EXPECT_EQ(&message.datagram(), &received);
    // Moves the position in the message's own copy. The next call to body() sees that position,
    // while the received buffer keeps all its bytes.
    message.body().skip(2, false);
    EXPECT_EQ(message.body().remaining(), 0u);
    EXPECT_EQ(contentOf(received), datagram);
    // A message made without a datagram still returns an empty buffer to refer to.
    EXPECT_EQ(ServiceMessage().datagram().remaining(), 0u);
}

TEST(ServiceMessage, TakeResultsHandsThemOverWhole) {
    ServiceMessage message;
    message.addResult("first");
    // The pieces are joined into one line, "second", not added as two.
    message.results().append({"sec", "ond"});
    TextLines lines;
    lines.append("old");
    // Replaces what the target held, so "old" is gone.
    message.takeResults(lines);
    EXPECT_EQ(lines.views(), (std::vector<std::string_view>{"first", "second"}));
    std::list<std::string> left = {"x"};
    // The message is empty after the hand-over, so copying from it clears the list.
    message.copyResults(left);
    EXPECT_TRUE(left.empty());
}

}  // namespace
