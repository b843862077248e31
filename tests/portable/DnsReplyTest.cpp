#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/ReplyCursor.h"
#include "support/PortableReplyPath.h"
#include "support/StraightforwardReply.h"
#include "text/TextLines.h"

#include "vectors/ReplyVectors.inc"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;

const std::string kHost = "_host-config";
const std::string kScan = "_network-scan";

// A datagram written by hand: a 12-byte header (the counts are not read), then the records.
class Datagram {
public:
    Datagram() : bytes_(12, 0) {}

    // The header's question count (QDCOUNT).
    Datagram& questions(std::uint16_t count) {
        bytes_[4] = static_cast<std::uint8_t>(count >> 8);
        bytes_[5] = static_cast<std::uint8_t>(count);
        return *this;
    }
    // A question: the name's labels and zero byte, QTYPE 33 (SRV), QCLASS 1.
    Datagram& question(const Strings& labels) { return name(labels).raw({0x00, 0x21, 0x00, 0x01}); }

    Datagram& raw(const Bytes& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Datagram& label(const std::string& text) {
        bytes_.push_back(static_cast<std::uint8_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Labels and the closing zero byte.
    Datagram& name(const Strings& labels) {
        for (const std::string& text : labels) label(text);
        bytes_.push_back(0);
        return *this;
    }
    Datagram& pointer(std::size_t offset) {
        return raw({static_cast<std::uint8_t>(0xC0 | (offset >> 8)), static_cast<std::uint8_t>(offset & 0xFF)});
    }
    // What follows an owner name: TYPE, CLASS 1, TTL 120, RDLENGTH and the data.
    Datagram& rest(std::uint16_t type, const Bytes& data) { return restWithLength(type, data.size(), data); }
    Datagram& restWithLength(std::uint16_t type, std::size_t length, const Bytes& data) {
        raw({static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type), 0x00, 0x01, 0, 0, 0, 120,
             static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        return raw(data);
    }
    Datagram& cut(std::size_t size) {
        bytes_.resize(size);
        return *this;
    }
    std::size_t size() const { return bytes_.size(); }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

Bytes txt(const Strings& strings) {
    Bytes data;
    for (const std::string& text : strings) {
        data.push_back(static_cast<std::uint8_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
    }
    return data;
}

const Strings kHostName = {"ps1", "_host-config", "_udp", "local"};
const Strings kScanName = {"ps1", "_network-scan", "_tcp", "local"};

using straightforward::findTxtStrings;

Strings stringsOf(const Bytes& datagram, const std::string& label) {
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    ServiceMessage message(received);
    return findTxtStrings(message.datagram(), message.recordsOffset(), label);
}

// Both services' lines as a discovery reply is read: the "_host-config" lines first.
Strings replyLines(const unsigned char* bytes, unsigned size) {
    const ByteBuffer received(bytes, size);
    const std::list<std::string> lines = straightforward::replyLines(received);
    return Strings(lines.begin(), lines.end());
}

// Replies encoded by dnspython. The lines follow from the bytes in the .inc by the reading
// rules; the comments say how each owner name reads.
TEST(DnsReply, IndependentlyEncodedReplies) {
    const std::map<std::string, Strings> expected = {
        // Owner written in full; the empty string gives no line.
        {"HostConfigFullName",
         {"MACUAA 0020008548c3", "MODEL NCF-200", "IPADDRESS 10.1.2.3", "NAME 1 Front desk",
          "NAME 2 \"Back office\""}},
        // The SRV record with the service's name is passed over; the host TXT owner is one
        // pointer to the SRV owner (offset 12), the scan TXT owner "ps1" "_network-scan" "_tcp"
        // and a pointer to "local".
        {"BothServicesCompressed",
         {"MACUAA 0020008548c3", "MODEL NCF-200", "IPADDRESS 10.1.2.3", "IPNETMASK 255.255.255.0",
          "IPGATEWAY 10.1.2.254"}},
        {"LongString",
         {"NAME 1 x",
          "COMMENT 012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789ab",
          "MODEL NCF-200"}},
        // Another service's TXT, a PTR and an A record are passed over, and so is the SRV whose
        // owner reads "ps1_network-scan_tcp\x05local"; the scan TXT owner points at the SRV
        // owner. The host TXT comes last in the datagram but first in the lines.
        {"OtherOwnersFirst", {"HOSTNAME ps1", "IPADDRESS 10.9.8.7", "PLAIN", "", "K V=W"}},
        // The host TXT owner points at the PTR target "ps1" + pointer to the PTR owner, whose
        // name is followed in turn: "ps1_host-config\x04_udp\x05local" holds the label.
        {"PointerToPointer", {"MODEL NCF-200", "IPADDRESS 10.1.2.4"}},
        {"SingleEmptyString", {""}},
        // Both questions repeated, the second's "local" a pointer into the first; the answers'
        // owners are "ps1" and a pointer to a question's name. Read by the walk after them.
        {"QuestionsRepeated",
         {"MACUAA 0020008548c3", "MODEL NCF-200", "NAME 1 Front desk", "IPADDRESS 10.1.2.5", "SERIAL NA3-0005"}},
        {"QuestionRepeatedOneService", {"MODEL NCF-200", "NAME 1 x"}},
    };
    std::size_t checked = 0;
    for (const replyvectors::Vector& vector : replyvectors::kAll) {
        SCOPED_TRACE(vector.name);
        const auto entry = expected.find(vector.name);
        ASSERT_NE(entry, expected.end()) << "no expected lines for this vector";
        EXPECT_EQ(replyLines(vector.bytes, vector.size), entry->second);
        ++checked;

        // No pointer of these replies points into the header, so the body alone reads the same.
        const ByteBuffer received(vector.bytes, vector.size);
        ServiceMessage message(received);
        for (const std::string& label : {kHost, kScan})
            EXPECT_EQ(findTxtStrings(message.body(), label),
                      findTxtStrings(message.datagram(), message.recordsOffset(), label));
    }
    EXPECT_EQ(checked, expected.size());
}

TEST(DnsReply, IndependentlyEncodedReplyToRecords) {
    std::list<std::string> lines;
    for (const std::string& line : replyLines(replyvectors::kHostConfigFullName, sizeof replyvectors::kHostConfigFullName))
        lines.push_back(line);
    std::list<std::string> records;
    straightforward::buildAdapterRecords(lines, records);
    const std::string common = "<MACUAA>000400a112c3</MACUAA><MODEL>NCF-200</MODEL><IPADDRESS>10.1.2.3</IPADDRESS>";
    EXPECT_EQ(records, (std::list<std::string>{
                           "<ADAPTERPORT>1</ADAPTERPORT><NAME>Front desk</NAME>" + common,
                           "<ADAPTERPORT>2</ADAPTERPORT><NAME>Back office</NAME>" + common,
                       }));

    // The plug-in's path makes the same records of the same datagram.
    const ByteBuffer received(replyvectors::kHostConfigFullName, sizeof replyvectors::kHostConfigFullName);
    TextLines decoded;
    readReplyLines(received, decoded);
    std::list<std::string> built;
    buildAdapterRecords(decoded.views(), built);
    EXPECT_EQ(built, records);
}

struct ReadCase {
    const char* what;
    Datagram datagram;
    Strings host;  // the strings found for "_host-config"
};

void checkCases(const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stringsOf(c.datagram.bytes(), kHost), c.host);
    }
}

TEST(DnsReply, RecordWalk) {
    checkCases({
        {"owner in full", Datagram().name(kHostName).rest(16, txt({"A 1", "", "B 2"})), {"A 1", "", "B 2"}},
        {"labels are joined, so the label may span two of them",
         Datagram().name({"x_host", "-configy"}).rest(16, txt({"A 1"})), {"A 1"}},
        {"names compare case-sensitively", Datagram().name({"_HOST-CONFIG"}).rest(16, txt({"A 1"})), {}},
        {"other owner's TXT passed over",
         Datagram().name({"ps1", "_network-scan", "_tcp", "local"}).rest(16, txt({"S 1"}))
             .name(kHostName).rest(16, txt({"A 1"})),
         {"A 1"}},
        {"SRV, A and PTR with the service's name passed over",
         Datagram().name(kHostName).rest(33, {0, 0, 0, 0, 0x25, 0x6c, 0})
             .name(kHostName).rest(1, {10, 1, 2, 3})
             .name(kHostName).rest(12, {0})
             .name(kHostName).rest(16, txt({"A 1"})),
         {"A 1"}},
        {"the first matching TXT record is the answer",
         Datagram().name(kHostName).rest(16, txt({"first"})).name(kHostName).rest(16, txt({"second"})),
         {"first"}},
        {"an empty TXT record is the answer too, with no strings",
         Datagram().name(kHostName).rest(16, {}).name(kHostName).rest(16, txt({"second"})), {}},
        {"a root owner name ends the walk",
         Datagram().name({}).rest(41, {}).name(kHostName).rest(16, txt({"A 1"})), {}},
        {"class and TTL are not looked at",
         Datagram().name(kHostName).raw({0x00, 0x10, 0x80, 0x01, 0xff, 0xff, 0xff, 0xff, 0x00, 0x04})
             .raw(txt({"A 1"})),
         {"A 1"}},
        {"a record ending the datagram leaves nothing to walk",
         Datagram().name({"other"}).rest(16, txt({"x"})), {}},
    });
}

TEST(DnsReply, CompressionPointers) {
    // Offset 12 is the first record's owner "ps1" "_host-config" "_udp" "local";
    // offset 16 its "_host-config" length byte, offset 17 the "_" after it.
    const auto withSrvFirst = [] { return Datagram().name(kHostName).rest(33, {0, 0, 0, 0, 0x25, 0x6c, 0}); };
    checkCases({
        {"a pointer to a whole name appends its characters after the first length byte",
         withSrvFirst().pointer(12).rest(16, txt({"A 1"})), {"A 1"}},
        {"either top bit starts a pointer: 01", withSrvFirst().raw({0x40, 12}).rest(16, txt({"A 7"})), {"A 7"}},
        {"either top bit starts a pointer: 10", withSrvFirst().raw({0x80, 12}).rest(16, txt({"A 8"})), {"A 8"}},
        {"labels, then a pointer", withSrvFirst().label("ps2").pointer(16).rest(16, txt({"A 2"})), {"A 2"}},
        {"the run begins one byte after the offset: from the length byte of the label",
         withSrvFirst().pointer(15).rest(16, txt({"A 3"})), {"A 3"}},
        {"the run begins one byte after the offset: past the label's first character",
         withSrvFirst().pointer(17).rest(16, txt({"A 4"})), {}},
        {"a pointer ends the name: the record's TYPE follows it",
         withSrvFirst().pointer(16).label("x").rest(16, txt({"A 5"})), {}},
        {"a forward pointer is read like any other",
         Datagram().pointer(12 + 2 + 10 + 2).restWithLength(16, 2, txt({"F"})).name(kHostName).rest(1, {}),
         {"F"}},
        {"a pointer whose run is empty gives an empty name, which ends the walk",
         Datagram().name({"a"}).rest(1, {}).pointer(14).rest(16, txt({"A 6"})), {}},
    });
}

// A character string ends at its first NUL byte: firmware that counts its own terminator, or
// text after a NUL, never reaches a line.
TEST(DnsReply, StringEndsAtItsFirstNul) {
    const std::string nul(1, '\0');
    checkCases({
        {"a trailing NUL", Datagram().name(kHostName).rest(16, txt({"MODEL 1 NCF-200" + nul, "B 2"})),
         {"MODEL 1 NCF-200", "B 2"}},
        {"text after a NUL", Datagram().name(kHostName).rest(16, txt({"A 1" + nul + "<X>y</X>"})), {"A 1"}},
        {"a NUL first leaves an empty string",
         Datagram().name(kHostName).rest(16, txt({nul + "<BROADCASTADDRESS>10.66.0.255</BROADCASTADDRESS>"})), {""}},
        {"NULs only", Datagram().name(kHostName).rest(16, txt({nul + nul, "C 3"})), {"", "C 3"}},
    });
}

// Names that end in a pointer to a name which itself ends in a pointer, as DNS-SD responders
// write an instance name after its service's PTR record.
TEST(DnsReply, NestedCompressionPointers) {
    // Offset 12: "_host-config" "_udp" "local" (a PTR owner); its data, at offset 47, is "ps1"
    // and a pointer back to 12.
    const auto withPtrFirst = [] {
        return Datagram().name({"_host-config", "_udp", "local"}).rest(12, {3, 'p', 's', '1', 0xC0, 12});
    };
    // "local", then "_udp", "_host-config" and "ps1", each a label and a pointer to the name
    // before, each the owner of an empty A record; `last` is where "ps1" begins.
    std::size_t last = 0;
    const auto chain = [&last] {
        Datagram datagram;
        datagram.name({"local"}).rest(1, {});
        std::size_t previous = 12;
        for (const char* label : {"_udp", "_host-config", "ps1"}) {
            const std::size_t here = datagram.size();
            datagram.label(label).pointer(previous).rest(1, {});
            previous = here;
        }
        last = previous;
        return datagram;
    };
    chain();
    const std::size_t ps1 = last;
    const std::size_t hostConfig = ps1 - (1 + 12 + 2 + 10);
    // At 12 "a" and a pointer to the name "b" after it; that name ends in a pointer to 12.
    const std::size_t b = 12 + 2 + 2 + 10;
    checkCases({
        {"a pointer to a name that ends in a pointer", withPtrFirst().pointer(47).rest(16, txt({"A 1"})), {"A 1"}},
        {"a chain of three names, each ending in a pointer to the one before",
         chain().pointer(ps1).rest(16, txt({"A 2"})), {"A 2"}},
        {"labels, then a pointer into the chain", chain().label("ps2").pointer(hostConfig).rest(16, txt({"A 3"})),
         {"A 3"}},
        {"a pointer to a pointer", withPtrFirst().pointer(51).rest(16, txt({"A 4"})), {"A 4"}},
        // The PTR data at 47 is "ps1" and a pointer forward to the TXT owner at 53.
        {"a nested pointer that does not point back is not followed",
         Datagram().name({"_host-config", "_udp", "local"}).rest(12, {3, 'p', 's', '1', 0xC0, 53})
             .name(kHostName).rest(1, {}).pointer(47).rest(16, txt({"A 5"})),
         {}},
        {"nested pointers that point at each other",
         Datagram().label("a").pointer(b).rest(1, {}).label("b").pointer(12).rest(1, {}).pointer(12)
             .rest(16, txt({"A 6"})),
         {}},
        {"a nested pointer cut after its first byte",
         Datagram().name({"_host-config", "_udp", "local"}).rest(12, {3, 'p', 's', '1', 0xC0}), {}},
    });
}

// A pointer may be followed only a few times while one name is read.
TEST(DnsReply, NestedPointerJumpLimit) {
    // "_host-config" at 12, then n names of one label and a pointer to the name before.
    const auto chainOf = [](int names) {
        Datagram datagram;
        datagram.name({"_host-config"}).rest(1, {});
        std::size_t previous = 12;
        for (int i = 0; i < names; ++i) {
            const std::size_t here = datagram.size();
            datagram.label("n").pointer(previous).rest(1, {});
            previous = here;
        }
        return datagram.pointer(previous).rest(16, txt({"A 1"}));
    };
    std::size_t longest = 0;
    for (int names = 1; names <= 40; ++names) {
        if (stringsOf(chainOf(names).bytes(), kHost) == Strings{"A 1"}) longest = static_cast<std::size_t>(names);
    }
    EXPECT_GE(longest, 4u);   // the usual depth of a DNS-SD instance name and more
    EXPECT_LE(longest, 16u);  // but a bounded number of jumps
    EXPECT_TRUE(stringsOf(chainOf(40).bytes(), kHost).empty());
}

// Everything read lies inside the datagram; whatever would reach past it ends the walk.
TEST(DnsReply, HostileDatagrams) {
    std::string filler248 = std::string(63, 'a') + std::string(63, 'b') + std::string(63, 'c');
    const Strings name260 = {filler248.substr(0, 63), filler248.substr(63, 63), filler248.substr(126, 63),
                             std::string(59, 'd'), kHost};
    const Strings name261 = {filler248.substr(0, 63), filler248.substr(63, 63), filler248.substr(126, 63),
                             std::string(60, 'd'), kHost};
    checkCases({
        {"a pointer to itself", Datagram().pointer(12).rest(16, txt({"A 1"})), {}},
        {"two pointers to each other",
         Datagram().pointer(14).pointer(12).rest(16, txt({"A 1"})).name(kHostName).rest(16, txt({"B 1"})), {}},
        {"a pointer past the end", Datagram().pointer(0x3fff).rest(16, txt({"A 1"})), {}},
        // The owner of the second record is a pointer at offsets 51 and 52 that names 52.
        {"a pointer to the last byte", Datagram().name(kHostName).rest(1, {}).pointer(52), {}},
        {"a pointer whose run finds no zero byte", Datagram().label("_host-config").pointer(12), {}},
        {"a pointer cut after its first byte", Datagram().name(kHostName).rest(1, {}).raw({0xC0}), {}},
        {"a label longer than the rest", Datagram().raw({0x3f, 'a', 'b'}), {}},
        {"a name without its zero byte", Datagram().label("_host-config"), {}},
        {"no room for TYPE", Datagram().name(kHostName).raw({0x00}), {}},
        {"RDLENGTH past the end of the answer",
         Datagram().name(kHostName).restWithLength(16, 12, txt({"A 1", "B 2"})), {}},
        {"RDLENGTH past the end of an earlier record",
         Datagram().name({"x"}).restWithLength(1, 0xffff, {}).name(kHostName).rest(16, txt({"A 1"})), {}},
        {"a string longer than the rest of the data keeps the strings before it",
         Datagram().name(kHostName).restWithLength(16, 6, {3, 'a', 'b', 'c', 5, 'x', 'y', 'z', 'z', 'z'}),
         {"abc"}},
        {"a decoded name of 260 bytes is read", Datagram().name(name260).rest(16, txt({"A 1"})), {"A 1"}},
        {"a name over 260 bytes ends the walk",
         Datagram().name(name261).rest(16, txt({"A 1"})).name(kHostName).rest(16, txt({"B 1"})), {}},
        {"a pointer run taking a name over 260 bytes",
         Datagram().name(name260).rest(1, {}).label("x").pointer(12).rest(16, txt({"A 1"})), {}},
    });
}

TEST(DnsReply, DatagramOfPointerBytes) {
    const Bytes datagram(8192, 0xC0);
    EXPECT_TRUE(stringsOf(datagram, kHost).empty());
    EXPECT_TRUE(stringsOf(datagram, kScan).empty());
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    ServiceMessage message(received);
    EXPECT_TRUE(findTxtStrings(message.body(), kHost).empty());
}

// Cutting a reply anywhere gives, for each service, either nothing or everything.
TEST(DnsReply, TruncatedReplies) {
    for (const replyvectors::Vector& vector : replyvectors::kAll) {
        SCOPED_TRACE(vector.name);
        for (const std::string& label : {kHost, kScan}) {
            const Bytes whole(vector.bytes, vector.bytes + vector.size);
            const Strings full = stringsOf(whole, label);
            bool complete = false;
            for (unsigned size = 0; size <= vector.size; ++size) {
                const Strings part = stringsOf(Bytes(vector.bytes, vector.bytes + size), label);
                if (complete) {
                    ASSERT_EQ(part, full) << label << " cut at " << size;
                } else if (!part.empty()) {
                    ASSERT_EQ(part, full) << label << " cut at " << size;
                    complete = true;
                }
            }
        }
    }
}

TEST(DnsReply, PointerIntoTheHeader) {
    // Header bytes 9 to 11 are "XYZ"; the second owner points at offset 8, so its run is
    // "XYZ" followed by the first record's bytes up to their zero byte.
    Datagram datagram;
    datagram.name({"a"}).rest(1, {}).pointer(8).rest(16, txt({"hi"}));
    Bytes bytes = datagram.bytes();
    bytes[9] = 'X';
    bytes[10] = 'Y';
    bytes[11] = 'Z';
    const ByteBuffer received(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ServiceMessage message(received);
    EXPECT_EQ(findTxtStrings(message.datagram(), message.recordsOffset(), "XYZ\x01"), Strings{"hi"});
    EXPECT_EQ(findTxtStrings(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 12, "XYZ"), Strings{"hi"});
    // The body alone does not hold the header: the run cannot be read.
    EXPECT_EQ(findTxtStrings(message.body(), "XYZ"), Strings{});
}

TEST(DnsReply, RecordsOffsetPastTheEnd) {
    const Bytes bytes = Datagram().name(kHostName).rest(16, txt({"A 1"})).bytes();
    EXPECT_EQ(findTxtStrings(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 12, kHost), Strings{"A 1"});
    EXPECT_TRUE(findTxtStrings(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 5000, kHost).empty());
    EXPECT_TRUE(findTxtStrings(nullptr, 100, 0, kHost).empty());
}

// The strings of one service's answer as the plug-in's search finds it in a whole datagram.
Strings searchedStrings(const Bytes& datagram, std::size_t service) {
    ServiceAnswers answers;
    findServiceAnswers(datagram.data(), datagram.size(), answers);
    const TxtAnswer& answer = answers.of[service];
    if (!answer.found) return {};
    ReplyCursor data(nullptr, 0);
    ReplyCursor at = ReplyCursor(datagram.data(), datagram.size()).at(answer.offset);
    EXPECT_TRUE(at.slice(answer.size, data));
    return straightforward::characterStrings(data);
}

// The lines of a reply as the plug-in reads it (decodeReply's portable parts).
Strings pluginLines(const Bytes& datagram) {
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    TextLines lines;
    readReplyLines(received, lines);
    Strings out;
    for (const std::string_view line : lines.views()) out.emplace_back(line);
    return out;
}

Strings referenceLines(const Bytes& datagram) {
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    const std::list<std::string> lines = straightforward::decodeReply(received);
    return Strings(lines.begin(), lines.end());
}

// A reply that repeats the question section before its answers is read by a second walk from
// the end of the questions, when the walk from the header found no answer and the header
// counts questions.
TEST(DnsReply, RepliesThatRepeatTheQuestions) {
    const Strings hostService = {"_host-config", "_udp", "local"};
    const Strings scanService = {"_network-scan", "_tcp", "local"};
    const Bytes qtypeQclass = {0x00, 0x21, 0x00, 0x01};
    // The first question lies at 12 (its "local" label at 30), a second one at 41.
    const auto bothQuestions = [&] {
        return Datagram().questions(2).question(hostService).label("_network-scan").label("_tcp").pointer(30).raw(
            qtypeQclass);
    };
    std::string filler = std::string(63, 'a') + std::string(63, 'b') + std::string(63, 'c');
    const Strings name260 = {filler.substr(0, 63), filler.substr(63, 63), filler.substr(126, 63), std::string(59, 'd'),
                             std::string(12, 'q')};
    Strings name261 = name260;
    name261[3] += 'd';
    struct EchoCase {
        const char* what;
        Datagram datagram;
        Strings lines;
        bool holds;  // what holdsServiceAnswer says
    };
    const EchoCase cases[] = {
        {"one question, then the answer",
         Datagram().questions(1).question(hostService).name(kHostName).rest(16, txt({"A 1"})), {"A 1"}, true},
        {"both questions, the second's domain a pointer into the first; the owners point into them",
         bothQuestions().label("ps1").pointer(12).rest(16, txt({"A 1"})).label("ps1").pointer(41).rest(
             16, txt({"S=1"})),
         {"A 1", "S 1"}, true},
        {"only the other service's answer after the questions",
         bothQuestions().name(kScanName).rest(16, txt({"S=1"})), {"S 1"}, true},
        {"a question whose name is a pointer to the one before",
         Datagram().questions(2).question(hostService).pointer(12).raw(qtypeQclass).name(kHostName).rest(
             16, txt({"A 1"})),
         {"A 1"}, true},
        {"an empty question name is a question too",
         Datagram().questions(1).name({}).raw(qtypeQclass).name(kHostName).rest(16, txt({"A 1"})), {"A 1"}, true},
        {"after the questions other records are passed over as before",
         Datagram().questions(1).question(hostService).name(kHostName).rest(33, {0, 0, 0, 0, 0x25, 0x6c, 0})
             .name(kHostName).rest(16, txt({"A 1"})),
         {"A 1"}, true},
        {"a question name of 260 bytes is read", Datagram().questions(1).question(name260).name(kHostName).rest(
                                                     16, txt({"A 1"})),
         {"A 1"}, true},
        // From here on nothing is read.
        {"without a question count the question is read as a record",
         Datagram().question(hostService).name(kHostName).rest(16, txt({"A 1"})), {}, false},
        {"a question count above the questions: the answer's owner is read as a question",
         Datagram().questions(2).question(hostService).name(kHostName).rest(16, txt({"A 1"})), {}, false},
        {"a question count of 65535", Datagram().questions(0xFFFF).question(hostService).name(kHostName).rest(
                                          16, txt({"A 1"})),
         {}, false},
        {"a question count below the questions: the second question is read as a record",
         Datagram().questions(1).question(hostService).question(scanService).name(kHostName).rest(16, txt({"A 1"})),
         {}, false},
        {"a question name over 260 bytes", Datagram().questions(1).question(name261).name(kHostName).rest(
                                               16, txt({"A 1"})),
         {}, false},
        {"a question name that is a pointer to itself",
         Datagram().questions(1).pointer(12).raw(qtypeQclass).name(kHostName).rest(16, txt({"A 1"})), {}, false},
        {"a question name that points past the end",
         Datagram().questions(1).pointer(0x3fff).raw(qtypeQclass).name(kHostName).rest(16, txt({"A 1"})), {}, false},
        {"QTYPE and QCLASS cut off", Datagram().questions(1).name(hostService).raw({0x00}), {}, false},
        {"after the questions the walk keeps its bounds: RDLENGTH past the end",
         Datagram().questions(1).question(hostService).name(kHostName).restWithLength(16, 40, txt({"A 1"})), {}, false},
        // The record at 12 is the "_host-config" answer; read as a question instead, it would
        // leave at 45 a "_network-scan" TXT record (an owner pointing at the name at 61) whose
        // data are the answer's last four bytes. The first walk found an answer, so there is no
        // second walk, not even for the service that it did not find.
        {"an answer found by the first walk: no second walk for the other service",
         Datagram().questions(1).name(kHostName).raw({0x00, 0x10, 0x00, 0x01, 0xC0, 61, 0x00, 0x10, 0x00, 10})
             .raw({3, 'A', ' ', '1', 0, 4, 3, 'S', '=', '1'}).name({"_network-scan"}).rest(1, {10, 1, 2, 3}),
         {"A 1", "\x03S=1"}, true},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes& bytes = c.datagram.bytes();
        EXPECT_EQ(pluginLines(bytes), c.lines);
        EXPECT_EQ(referenceLines(bytes), c.lines);
        EXPECT_EQ(holdsServiceAnswer(bytes.data(), bytes.size()), c.holds);
    }
}

// Cutting a reply that repeats its questions anywhere gives, for each service, either nothing
// or everything, as the straightforward reader finds it.
TEST(DnsReply, TruncatedRepliesThatRepeatTheQuestions) {
    std::size_t echoing = 0;
    for (const replyvectors::Vector& vector : replyvectors::kAll) {
        const Bytes whole(vector.bytes, vector.bytes + vector.size);
        if (whole[4] == 0 && whole[5] == 0) continue;
        ++echoing;
        SCOPED_TRACE(vector.name);
        for (std::size_t service = 0; service < kServiceCount; ++service) {
            const Strings full = searchedStrings(whole, service);
            bool complete = false;
            for (unsigned size = 0; size <= vector.size; ++size) {
                const Bytes part(vector.bytes, vector.bytes + size);
                const Strings strings = searchedStrings(part, service);
                const straightforward::Answers reference = straightforward::findAnswers(part.data(), part.size());
                ASSERT_EQ(strings, service == 0 ? reference.hostConfig : reference.networkScan) << size;
                if (complete || !strings.empty()) {
                    ASSERT_EQ(strings, full) << "cut at " << size;
                    complete = true;
                }
            }
        }
    }
    EXPECT_EQ(echoing, 2u);
}

TEST(DnsReply, ServiceLines) {
    const Strings strings = {"IPADDRESS=10.1.2.3", "", "PLAIN", "A=B=C", "=lead", "KEY VALUE", "x="};
    EXPECT_EQ(straightforward::hostConfigLines(strings),
              (Strings{"IPADDRESS=10.1.2.3", "PLAIN", "A=B=C", "=lead", "KEY VALUE", "x="}));
    EXPECT_EQ(straightforward::networkScanLines(strings),
              (Strings{"IPADDRESS 10.1.2.3", "", "PLAIN", "A B=C", " lead", "KEY VALUE", "x "}));
    EXPECT_TRUE(straightforward::hostConfigLines({"", ""}).empty());
    EXPECT_EQ(straightforward::networkScanLines({"", ""}), (Strings{"", ""}));
}

}  // namespace
