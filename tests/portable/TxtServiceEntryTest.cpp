/*
 * Checks that TXT strings in a DNS reply become the right text lines. Datagrams, ready-made or
 * built by txtReply, go through both the in-place reader and the straightforward one, and the two
 * must agree even on cut or odd input. Further tests pin down results that agreement alone would
 * not prove: which keys are left out, how each line rule treats a string, and that lines are
 * appended to what is already there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/ReplyCursor.h"
#include "protocol/TxtServiceEntry.h"
#include "support/PortableReplyPath.h"
#include "support/StraightforwardReply.h"
#include "text/TextLines.h"

#include "vectors/ReplyVectors.inc"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;

// The lines as the straightforward reader gives them, admitted lines only.
Strings referenceLines(const Bytes& datagram) {
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    const std::list<std::string> lines = straightforward::decodeReply(received);
    return Strings(lines.begin(), lines.end());
}

// The lines as the service entries read them in place and decodeReply admits them.
Strings linesOf(const Bytes& datagram) {
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    TextLines lines;
    readReplyLines(received, lines);
    Strings out;
    // Copied into owned strings, because a view does not keep its bytes alive and the locals end
    // with this function.
    for (const std::string_view line : lines.views()) out.emplace_back(line);
    return out;
}

// Builds a zeroed 12-byte header followed by one TXT record. The owner is written as a single
// label, so a dot in it would not split it. The header's answer count stays zero too, and the
// tests below still expect the record to be read.
Bytes txtReply(const std::string& owner, const Strings& strings) {
    Bytes bytes(12, 0);
    bytes.push_back(static_cast<std::uint8_t>(owner.size()));
    bytes.insert(bytes.end(), owner.begin(), owner.end());
    bytes.push_back(0);
    Bytes data;
    for (const std::string& text : strings) {
        // The length is a single byte, so a text above 255 bytes gets its size modulo 256 while
        // all its bytes are still written.
        data.push_back(static_cast<std::uint8_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
    }
    // Type 16 (TXT), class 1 (IN), a time to live of 120 seconds, then the data length with its
    // high byte first: 305 bytes of data give 1 and 49.
    const Bytes fixed = {0, 16, 0, 1, 0, 0, 0, 120, static_cast<std::uint8_t>(data.size() >> 8),
                         static_cast<std::uint8_t>(data.size())};
    bytes.insert(bytes.end(), fixed.begin(), fixed.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

TEST(TxtServiceEntry, SameLinesAsTheStraightforwardReader) {
    std::vector<std::pair<std::string, Bytes>> datagrams;
    for (const replyvectors::Vector& vector : replyvectors::kAll) {
        const Bytes whole(vector.bytes, vector.bytes + vector.size);
        datagrams.emplace_back(vector.name, whole);
        // Cuts on both sides of the 12-byte header's end, in the middle and just before the last
        // byte. A vector must have at least 12 bytes, or a cut would lie beyond its end.
        for (const std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{12}, whole.size() / 2, whole.size() - 1})
            datagrams.emplace_back(std::string(vector.name) + " cut", Bytes(whole.begin(), whole.begin() + cut));
    }
    // Made by count, since a string built from a plain literal would end at the NUL.
    const std::string nul(1, '\0');
    datagrams.emplace_back("NULs and tag text",
                           txtReply("_host-config", {"A 1" + nul + "x", nul + "B", "C <x>", "", "SUBNETADDRESS 1 y", "D 1 d"}));
    datagrams.emplace_back("network-scan strings",
                           txtReply("_network-scan", {"A=1", "", "=", "B=<c>", "BROADCASTADDRESS=x", "/K=v", "E" + nul + "=f"}));
    datagrams.emplace_back("keys that fold or trim to the pass's tags, control bytes in keys",
                           txtReply("_host-config", {"subnetaddress 1 x", "BroadcastAddress y", "SUBNETADDRESS\t 1 z",
                                                     "K\x7f 1 v", "K\x1b 1 v", "K 1 \x1b[2J", "D 1 d"}));
    datagrams.emplace_back("network-scan keys that fold or trim to the pass's tags",
                           txtReply("_network-scan", {"subnetaddress=x", "SUBNETADDRESS\t=x", "BROADCASTADDRESS\r=y",
                                                      "A\x01=1", "B=\x01", "C=d"}));
    // The length byte for 300 is 44. After those 44 bytes the readers take an 'x' (120) as the
    // next length, twice with enough data; the third time only 13 bytes follow, so that string
    // runs past the end.
    datagrams.emplace_back("a string longer than the data", txtReply("_host-config", {"A 1", std::string(300, 'x')}));
    for (const auto& datagram : datagrams) {
        SCOPED_TRACE(datagram.first);
        EXPECT_EQ(linesOf(datagram.second), referenceLines(datagram.second));
    }
}

// The key rules hold in the reading itself: the lines left are only those with ordinary keys.
TEST(TxtServiceEntry, LinesWithKeysOfThePassOrWithControlBytesAreLeftOut) {
    const Bytes hostConfig = txtReply("_host-config", {"subnetaddress 1 x", "Broadcastaddress y", "SUBNETADDRESS\t 1 z",
                                                       "K\x7f 1 v", "K 1 \x1b[2J", "D 1 d"});
    // Control bytes matter only in the key: the escape in the value of "K 1" stays, while the 0x7F
    // in the other K key costs that line its place.
    EXPECT_EQ(linesOf(hostConfig), (Strings{"K 1 \x1b[2J", "D 1 d"}));
    const Bytes networkScan = txtReply("_network-scan", {"SubnetAddress=x", "BROADCASTADDRESS\r=y", "A\x01=1", "B=\x01"});
    // The first equals sign has become a blank, and the control byte after it belongs to the
    // value.
    EXPECT_EQ(linesOf(networkScan), (Strings{"B \x01"}));
}

// Each rule turns one TXT string into at most one line, read through the cursor up to the
// first string that is not whole.
TEST(TxtServiceEntry, EachServiceHasItsLineRule) {
    static const std::string service("_x"), protocol("_udp"), domain("local");
    struct RuleCase {
        const char* what;
        TxtServiceEntry::LineRule rule;
        Bytes data;
        Strings lines;
    };
    // Holds "A=B", an empty string, "C D=", "==" and an x, a NUL and a y. The last gives just "x"
    // under both rules, as a line ends at the NUL; "==" becomes " =" where only the first equals
    // sign is replaced.
    const Bytes strings = {3, 'A', '=', 'B', 0, 4, 'C', ' ', 'D', '=', 2, '=', '=', 3, 'x', 0, 'y'};
    const RuleCase cases[] = {
        {"host-config: non-empty strings unchanged", TxtServiceEntry::LineRule::kNonEmptyUnchanged, strings,
         {"A=B", "C D=", "==", "x"}},
        {"network-scan: every string, its first equals sign a blank", TxtServiceEntry::LineRule::kFirstEqualsToBlank,
         strings, {"A B", "", "C D ", " =", "x"}},
        {"a string longer than the data ends the strings", TxtServiceEntry::LineRule::kFirstEqualsToBlank,
         {1, 'a', 5, 'b', 'c'}, {"a"}},
        {"no data, no line", TxtServiceEntry::LineRule::kFirstEqualsToBlank, {}, {}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TxtServiceEntry entry(service, protocol, domain, c.rule);
        TextLines lines;
        // A line already present shows that the entry adds to the container and does not clear it.
        lines.append("earlier");
        // The cursor covers the record's data alone, without header or owner name. In the last
        // case it has size zero, and the pointer of the empty vector may be null.
        entry.linesOf(ReplyCursor(c.data.data(), c.data.size()), lines);
        Strings out;
        for (const std::string_view line : lines.views()) out.emplace_back(line);
        Strings expected = {"earlier"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(out, expected);
    }
}

// The entry appends to the results the message already holds, after them.
TEST(TxtServiceEntry, ReadAnswersAppendsToTheResults) {
    static const std::string service(kHostConfigLabel), protocol("_udp"), domain("local");
    const Bytes datagram = txtReply("_host-config", {"A 1 x", "", "B y"});
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    ServiceMessage message(received);
    // Added before the answers are read, so it must come out first.
    message.addResult("first");
    // The entry is a temporary that is gone after this statement; the results are read from the
    // message afterwards. Of the three strings the empty one gives no line under this rule.
    TxtServiceEntry(service, protocol, domain, TxtServiceEntry::LineRule::kNonEmptyUnchanged).readAnswers(message);
    std::list<std::string> results;
    message.copyResults(results);
    EXPECT_EQ(results, (std::list<std::string>{"first", "A 1 x", "B y"}));
}

}  // namespace
