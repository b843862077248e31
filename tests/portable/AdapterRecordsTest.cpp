#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <list>
#include <string>

#include <string_view>
#include <vector>

#include "discovery/FoundAdapterTable.h"
#include "protocol/AdapterRecords.h"
#include "protocol/RecordSink.h"
#include "protocol/ReplyLines.h"
#include "protocol/ReplyRecordBuilder.h"
#include "settings/RecordKey.h"
#include "support/StraightforwardReply.h"

namespace {

using Texts = std::list<std::string>;

// One reply and what it should become. Tests that only compare the two builders leave records
// empty and do not read it.
struct RecordCase {
    const char* what;
    Texts lines;
    Texts records;
};

// A line is a port line when its second blank follows the first directly or after one character:
// "NAME 1 front" belongs to port 1, "NAME  v" to the empty port, while "NAME 12 v" is a common
// line with the value "12 v". Each port line first moves ADAPTERPORT to the end and then appends
// its own element. So "A 1 x" gives ADAPTERPORT, A; "B 1 y" then turns this into A, ADAPTERPORT,
// B. Setting a key again moves it to the end as well.
std::vector<RecordCase> recordCases() {
    // The MACUAA cases rest on reversing the bits of each byte: 20 becomes 04, 85 becomes a1 and
    // 48 becomes 12, while 00 and c3 read the same both ways, so 0020008548c3 turns into
    // 000400a112c3. Missing digits count as 0 before the reversal, which makes "0020" into
    // 000400000000. Only the common MACUAA is converted.
    return {
        {"no port line, no record", {"MACUAA 0020008548c3", "MODEL NCF-200", "KEY "}, {}},
        {"no line, no record", {}, {}},
        {"one record per port, in port order, each followed by the common elements",
         {"NAME 2 back", "MODEL NCF-200", "NAME 1 front", "STATUS 1 ok"},
         {"<NAME>front</NAME><ADAPTERPORT>1</ADAPTERPORT><STATUS>ok</STATUS><MODEL>NCF-200</MODEL>",
          "<ADAPTERPORT>2</ADAPTERPORT><NAME>back</NAME><MODEL>NCF-200</MODEL>"}},
        {"each port line moves ADAPTERPORT to the end before its own element",
         {"A 1 x", "B 1 y", "C z"}, {"<A>x</A><ADAPTERPORT>1</ADAPTERPORT><B>y</B><C>z</C>"}},
        {"two adjacent blanks name the empty port", {"NAME  v"}, {"<ADAPTERPORT></ADAPTERPORT><NAME>v</NAME>"}},
        {"a value beginning with one character and a blank reads as a port line",
         {"COMMENT X more words"}, {"<ADAPTERPORT>X</ADAPTERPORT><COMMENT>more words</COMMENT>"}},
        {"two characters between the blanks are part of a common value",
         {"NAME 12 v", "P 1 q"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><NAME>12 v</NAME>"}},
        {"the port value is everything after the second blank", {"NAME 1  two  words "},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME> two  words </NAME>"}},
        {"a key and a blank store an empty common value", {"P 1 q", "KEY "},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><KEY></KEY>"}},
        {"a line without a blank has no key and stores nothing", {"P 1 q", "JUNK", "MACUAA"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P>"}},
        {"a port line without a key still makes the port's record", {" 1 v"}, {"<ADAPTERPORT>1</ADAPTERPORT>"}},
        {"a common MACUAA turns from the wire form into the MACUAA form",
         {"P 1 q", "MACUAA 0020008548c3"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><MACUAA>000400a112c3</MACUAA>"}},
        {"a short MACUAA reads the missing digits as 0", {"P 1 q", "MACUAA 0020"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><MACUAA>000400000000</MACUAA>"}},
        {"quotes go before the MACUAA digits are read", {"P 1 q", "MACUAA \"0020008548c3\""},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><MACUAA>000400a112c3</MACUAA>"}},
        {"a port's MACUAA stays as it is", {"MACUAA 1 0020008548c3"},
         {"<ADAPTERPORT>1</ADAPTERPORT><MACUAA>0020008548c3</MACUAA>"}},
        {"quotes disappear from values, at the ends and inside",
         {"NAME 1 \"Front desk\"", "MODEL \"NCF\"-\"200\"", "EMPTY \"\""},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front desk</NAME><MODEL>NCF-200</MODEL><EMPTY></EMPTY>"}},
        {"a repeated common key keeps the last value, moved to the end",
         {"MODEL X", "SERIAL 9", "MODEL Y", "P 1 q"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><SERIAL>9</SERIAL><MODEL>Y</MODEL>"}},
        {"a repeated port key keeps the last value", {"P 1 q", "P 1 r"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>r</P>"}},
        {"ports sort byte-wise, high bytes last",
         {"P \xe9 e", "P b b", "P B B", "P 1 1"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>1</P>", "<ADAPTERPORT>B</ADAPTERPORT><P>B</P>",
          "<ADAPTERPORT>b</ADAPTERPORT><P>b</P>", "<ADAPTERPORT>\xe9</ADAPTERPORT><P>e</P>"}},
    };
}

// The views point into the strings of the list, which must stay alive and unchanged for as long as
// they are used.
std::vector<std::string_view> viewsOf(const Texts& lines) { return std::vector<std::string_view>(lines.begin(), lines.end()); }

// The plug-in's builder and the straightforward one both follow each rule.
TEST(AdapterRecords, LinesToRecords) {
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.what);
        Texts records;
        buildAdapterRecords(viewsOf(c.lines), records);
        EXPECT_EQ(records, c.records);

        // The straightforward builder empties the list it is given, as the last check of this loop
        // confirms, so it works on a copy.
        Texts lines = c.lines;
        Texts reference;
        straightforward::buildAdapterRecords(lines, reference);
        EXPECT_EQ(reference, c.records);
        EXPECT_TRUE(lines.empty());
    }
}

// The plug-in's builder makes the same records, byte for byte, as the straightforward one.
TEST(AdapterRecords, SameRecordsAsTheStraightforwardBuilder) {
    std::vector<RecordCase> cases = recordCases();
    // Port and common lines alternate here, and one port line is keyed ADAPTERPORT, the name of
    // the element that the builder adds itself.
    cases.push_back({"a key set again in a port and in the common part, in turns",
                     {"A 1 x", "C z", "B 1 y", "A 1 w", "C v", "D u", "C t", "ADAPTERPORT 1 9", "E 2 s"}, {}});
    cases.push_back({"every one-character port and the empty one", {}, {}});
    // A blank cannot be a port: "P", three blanks and "v" would read as the empty port with the
    // value " v". The other 255 byte values, NUL included, each make a port of their own.
    for (int port = 0; port < 256; ++port)
        if (port != ' ') cases.back().lines.push_back("P " + std::string(1, static_cast<char>(port)) + " v");
    // Two adjacent blanks give the empty port, the 256th in this case.
    cases.back().lines.push_back("P  empty");
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        Texts lines = c.lines;
        Texts reference;
        straightforward::buildAdapterRecords(lines, reference);
        // The plug-in's builder stops at kMaxRecordsPerReply and this reference builder does not,
        // so the reference is cut to the same count. Ports are sorted, so the ones kept are those
        // that sort first.
        if (reference.size() > kMaxRecordsPerReply) reference.resize(kMaxRecordsPerReply);
        Texts built;
        buildAdapterRecords(viewsOf(c.lines), built);
        EXPECT_EQ(built, reference);
    }
}

// Keys that an adapter aims at a hash index (here: keys that all shared one home slot of the
// unseeded FNV-1a index the builder once had, for a table of 1024 slots), some set twice, in a
// port and in the common part: the same records as the straightforward builder.
TEST(AdapterRecords, SameRecordsOfKeysAimedAtAHash) {
    // Each byte is mixed in by an exclusive or and a multiplication; folding in the high bits and
    // masking with 1023 then picks one of 1024 slots. The cast to unsigned char keeps bytes from
    // 0x80 up from being sign-extended.
    const auto slotOf = [](const std::string& name) {
        std::uint64_t hash = 1469598103934665603ull;
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        return (hash ^ (hash >> 29)) & 1023;
    };
    const std::string letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> keys;
    // Counts through the three-character endings as numbers in base 62: n = 0 is "K000" and n = 63
    // is "K011". There are 238328 of them, and about one in 1024 falls into a given slot, some 232
    // keys, so 200 can be found before the candidates run out.
    for (std::size_t n = 0; keys.size() < 200 && n < letters.size() * letters.size() * letters.size(); ++n) {
        const std::string key = {'K', letters[n / letters.size() / letters.size()],
                                 letters[n / letters.size() % letters.size()], letters[n % letters.size()]};
        if (slotOf(key) == slotOf("K000")) keys.push_back(key);
    }
    // With fewer keys the test would still pass but would no longer crowd one slot.
    ASSERT_EQ(keys.size(), 200u);
    Texts lines = {"P 1 q"};
    for (std::size_t at = 0; at < keys.size(); ++at) {
        // Every third key goes to port 1 and the others to the common part.
        lines.push_back(keys[at] + (at % 3 == 0 ? " 1 " : " ") + std::to_string(at));
        // Sets an earlier key once more, as a common line. At 14 this is keys[7], a common key
        // whose value is replaced; at 42 it is keys[21], a port key, which then stands in both
        // parts.
        if (at % 7 == 0) lines.push_back(keys[at / 2] + " again" + std::to_string(at));
    }
    Texts reference = lines;
    Texts expected;
    straightforward::buildAdapterRecords(reference, expected);
    Texts built;
    buildAdapterRecords(viewsOf(lines), built);
    EXPECT_EQ(built, expected);
}

// Bounded the same way: the crafted reply of one-character ports and many common keys.
TEST(AdapterRecords, SameBoundsAsTheStraightforwardBuilder) {
    Texts lines;
    // 254 ports: NUL and the blank are left out.
    for (int port = 1; port < 256; ++port)
        if (port != ' ') lines.push_back("P " + std::string(1, static_cast<char>(port)) + " v");
    for (int key = 0; key < 1100; ++key) lines.push_back("K" + std::to_string(key) + " v");
    lines.push_back("SUBNETADDRESS 10.1.2.0");
    lines.push_back("BROADCASTADDRESS 10.1.2.255");
    Texts built;
    buildAdapterRecords(viewsOf(lines), built);
    Texts reference;
    Texts replyLines(lines.begin(), std::prev(lines.end(), 2));
    straightforward::buildReplyRecords(replyLines, 0x0A010200u, 0x0A0102FFu, reference);
    EXPECT_EQ(built, reference);
    // Two empty lists would also compare equal, so the bounds must leave at least one record.
    EXPECT_FALSE(built.empty());
}

// The records and the values of their keys, as a pass's builder hands them over.
class KeyedSink : public RecordSink {
public:
    Texts records;
    Texts keys;
    void take(std::string&& record, std::string_view macuaa, std::string_view port) override {
        records.push_back(std::move(record));
        keys.push_back(recordKey(macuaa, port));
    }
};

struct Built {
    Texts records;
    Texts keys;
};

// The lines through ReplyLines (each scanned once, refused ones left out) and the given builder.
Built buildWith(ReplyRecordBuilder& builder, const Texts& lines) {
    ReplyLines scanned;
    for (const std::string& line : lines) scanned.text().append(line);
    scanned.admit();
    KeyedSink sink;
    buildAdapterRecords(scanned, builder, sink);
    return Built{sink.records, sink.keys};
}

Texts keysOf(const Texts& records) {
    Texts keys;
    for (const std::string& record : records) keys.push_back(makeRecordKey(record));
    return keys;
}

// Replies of up to kLookThroughLines lines drop an earlier setting as the new one is made, longer
// ones by a sort when the records are written: at either side of the boundary, and with keys
// set again in a port and in the common part, the records are the straightforward builder's.
TEST(AdapterRecords, BothWaysOfKeepingTheLastSettingGiveTheSameRecords) {
    const std::size_t boundary = ReplyRecordBuilder::kLookThroughLines;
    for (const std::size_t count : {boundary - 1, boundary, boundary + 1, 2 * boundary}) {
        SCOPED_TRACE(count);
        Texts lines;
        for (std::size_t at = 0; lines.size() < count; ++at) {
            const std::string key = "K" + std::to_string(at % 5);
            const std::string port = std::string(1, static_cast<char>('1' + at % 3));
            const std::string number = std::to_string(at);
            lines.push_back(at % 2 == 0 ? key + " " + port + " v" + number : key + " c" + number);
        }
        lines.back() = "ADAPTERPORT 2 x";
        Texts reference;
        Texts consumed = lines;
        straightforward::buildAdapterRecords(consumed, reference);
        ReplyRecordBuilder builder;
        EXPECT_EQ(buildWith(builder, lines).records, reference);
        Texts built;
        buildAdapterRecords(viewsOf(lines), built);
        EXPECT_EQ(built, reference);
    }
}

// One builder serves reply after reply: whatever came before, each reply's records are those a
// new builder makes, and each comes with the key that the found-adapter table reads from it.
TEST(AdapterRecords, OneBuilderForReplyAfterReply) {
    std::vector<RecordCase> cases = recordCases();
    RecordCase many{"many lines, the sorting way", {}, {}};
    for (int key = 0; key < 100; ++key)
        many.lines.push_back("K" + std::to_string(key % 40) + " " + std::to_string(key % 3) + " v");
    cases.push_back(many);
    ReplyRecordBuilder shared;
    for (const bool backwards : {false, true}) {
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const RecordCase& c = cases[backwards ? cases.size() - 1 - n : n];
            SCOPED_TRACE(c.what);
            ReplyRecordBuilder fresh;
            const Built expected = buildWith(fresh, c.lines);
            const Built got = buildWith(shared, c.lines);
            EXPECT_EQ(got.records, expected.records);
            EXPECT_EQ(got.keys, keysOf(got.records));
        }
    }
}

// The key a record comes with is recordKey of its first MACUAA and first ADAPTERPORT values.
TEST(AdapterRecords, EachRecordComesWithItsKey) {
    struct KeyCase {
        const char* what;
        Texts lines;
        Texts keys;
    };
    const KeyCase cases[] = {
        {"the common MACUAA, in its MACUAA form, and each port", {"MACUAA 0020008548c3", "N 1 a", "N 2 b"},
         {"000400a112c3__1", "000400a112c3__2"}},
        {"a port's own MACUAA comes first in its record", {"MACUAA 0020008548c3", "MACUAA 1 own", "N 2 b"},
         {"own__1", "000400a112c3__2"}},
        {"no MACUAA: an empty part", {"N 1 a"}, {"__1"}},
        {"a port line keyed ADAPTERPORT sets the port's ADAPTERPORT value", {"ADAPTERPORT 1 x", "N 2 b"},
         {"__x", "__2"}},
        {"a common ADAPTERPORT comes after the port's own", {"ADAPTERPORT common", "N 1 a"}, {"__1"}},
        {"the empty port", {"MACUAA 0020008548c3", "N  a"}, {"000400a112c3__"}},
        {"a MACUAA set twice keeps the last value", {"MACUAA 0020008548c3", "N 1 a", "MACUAA 0020008548c4"},
         {"000400a11223__1"}},
    };
    ReplyRecordBuilder builder;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Built built = buildWith(builder, c.lines);
        EXPECT_EQ(built.keys, c.keys);
        EXPECT_EQ(keysOf(built.records), c.keys);
    }
}

// Both builders append to the list they are given, which lets the records of several replies
// gather in one list.
TEST(AdapterRecords, RecordsAlreadyInTheListStay) {
    Texts lines = {"P 1 q", "Q r"};
    Texts records = {"earlier"};
    Texts again = lines;
    buildAdapterRecords(viewsOf(lines), records);
    EXPECT_EQ(records, (Texts{"earlier", "<ADAPTERPORT>1</ADAPTERPORT><P>q</P><Q>r</Q>"}));
    Texts reference = {"earlier"};
    straightforward::buildAdapterRecords(again, reference);
    EXPECT_EQ(reference, records);
}

}  // namespace

namespace {

// The records of one reply as a pass keeps them, for the pass of 10.1.2.0/24: the lines that
// decodeReply admits, the pass's two lines, buildAdapterRecords; the same as the
// straightforward path makes.
Texts replyRecords(const Texts& replyLines) {
    std::vector<std::string_view> admitted;
    for (const std::string& line : replyLines)
        if (admitsReplyLine(line)) admitted.push_back(line);
    // Added after the filter, which would refuse these keys, and after the reply's lines, so that
    // they close each record. The views stay valid because string literals live as long as the
    // program.
    admitted.push_back("SUBNETADDRESS 10.1.2.0");
    admitted.push_back("BROADCASTADDRESS 10.1.2.255");
    Texts records;
    buildAdapterRecords(admitted, records);

    Texts lines = replyLines;
    Texts reference;
    straightforward::buildReplyRecords(lines, 0x0A010200u, 0x0A0102FFu, reference);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(records, reference);
    return records;
}

// Counts matches from left to right, resuming one character after the start of the last match.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Follows the order in which replyRecords adds the two lines; swapping them there would break each
// expectation that ends with this text.
const std::string kPassTail =
    "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";

// No text from the network may create, end or hide an element: a line holding "<" or ">"
// anywhere, a line whose key begins with "/", a line keyed with one of the pass's own tags
// (ASCII case ignored), and a line whose key holds a control byte or DEL, is left out.
TEST(AdapterRecords, ReplyTextCannotMakeElements) {
    // A refused line is dropped whole and not escaped, and the rest of the reply still counts:
    // with the PORTNAME line gone, NAME and MACUAA remain. Quotes are no ground for refusal; they
    // pass the filter and the builder removes them, so "c" in quotes becomes a plain c. In the
    // last case the sole port line is refused, which leaves MODEL without any port and therefore
    // no record.
    const RecordCase cases[] = {
        {"an ordinary reply", {"MACUAA 0020008548c3", "NAME 1 Front", "MODEL NCF-200"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front</NAME><MACUAA>000400a112c3</MACUAA><MODEL>NCF-200</MODEL>" +
          kPassTail}},
        {"tag text in a port value",
         {"MACUAA 0020008548c3", "PORTNAME 1 <BROADCASTADDRESS>10.66.0.255</BROADCASTADDRESS>", "NAME 1 Front"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front</NAME><MACUAA>000400a112c3</MACUAA>" + kPassTail}},
        {"tag text in a common value",
         {"NAME 1 Front", "MODEL <SUBNETADDRESS>10.66.0.0</SUBNETADDRESS>", "SERIAL 42"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front</NAME><SERIAL>42</SERIAL>" + kPassTail}},
        {"a lone angle bracket in a value", {"NAME 1 a>b", "NOTE x<y", "P 1 q"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P>" + kPassTail}},
        {"an angle bracket in a key", {"<MODEL 1 x", "MO>DEL y", "P 1 q"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P>" + kPassTail}},
        {"an angle bracket as the port", {"NAME < x", "NAME > y", "P 1 q"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P>" + kPassTail}},
        // "</MACUAA>x<//MACUAA>" ahead of the common part would end the MACUAA element early.
        {"a key that begins with a slash", {"/MACUAA 1 x", "/ y", "MACUAA 0020008548c3", "P 1 q"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><MACUAA>000400a112c3</MACUAA>" + kPassTail}},
        {"a line without a key", {" 1 v", "P 1 q"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P>" + kPassTail}},
        {"a slash elsewhere in a key is ordinary", {"A/B 1 x"},
         {"<ADAPTERPORT>1</ADAPTERPORT><A/B>x</A/B>" + kPassTail}},
        {"a port line keyed BROADCASTADDRESS", {"BROADCASTADDRESS 1 10.66.0.255", "NAME 1 Front"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front</NAME>" + kPassTail}},
        {"a port line keyed SUBNETADDRESS", {"NAME 1 Front", "SUBNETADDRESS 1 10.66.0.0"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front</NAME>" + kPassTail}},
        {"common lines keyed with the pass's tags",
         {"NAME 1 Front", "SUBNETADDRESS 10.66.0.0", "BROADCASTADDRESS 10.66.0.255"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front</NAME>" + kPassTail}},
        {"a tag only as part of a longer key is an ordinary key", {"NAME 1 Front", "XBROADCASTADDRESS 1 v"},
         {"<NAME>Front</NAME><ADAPTERPORT>1</ADAPTERPORT><XBROADCASTADDRESS>v</XBROADCASTADDRESS>" + kPassTail}},
        // A reader that folds case or trims blanks would take these for the pass's own tags.
        {"keys that are the pass's tags with ASCII case ignored",
         {"NAME 1 Front", "subnetaddress 10.66.0.0", "BroadcastAddress 1 10.66.0.255", "SubnetAddress 1 x",
          "broadcastADDRESS y"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front</NAME>" + kPassTail}},
        {"the pass's tags followed by a blank byte other than the space",
         {"NAME 1 Front", "SUBNETADDRESS\t 10.66.0.0", "BROADCASTADDRESS\r 1 10.66.0.255", "SUBNETADDRESS\v 1 x",
          "BROADCASTADDRESS\n y"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front</NAME>" + kPassTail}},
        {"a key holding a control byte or DEL anywhere",
         {"NA\x01ME 1 x", "MODEL\x7f y", "\tNAME 1 z", "\x1f 1 a", "K\x1b[2J 1 b", "P 1 q"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P>" + kPassTail}},
        {"printable punctuation and high bytes in a key are ordinary", {"N\xe9 1 x", "A!~ 1 y", "SUBNETADDRESSES 1 z"},
         {"<N\xe9>x</N\xe9><A!~>y</A!~><ADAPTERPORT>1</ADAPTERPORT><SUBNETADDRESSES>z</SUBNETADDRESSES>" + kPassTail}},
        {"control bytes and DEL in values are kept", {"NAME 1 a\tb\x7f", "NOTE x\x01y"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>a\tb\x7f</NAME><NOTE>x\x01y</NOTE>" + kPassTail}},
        {"ordinary values keep every byte", {"NAME 1 a/b &amp; \"c\" =d", "NOTE 10.66.0.255 /x"},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>a/b &amp; c =d</NAME><NOTE>10.66.0.255 /x</NOTE>" + kPassTail}},
        {"only hostile port lines: no record", {"NAME 1 <x>", "MODEL NCF-200"}, {}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Texts records = replyRecords(c.lines);
        EXPECT_EQ(records, c.records);
        for (const std::string& record : records) {
            // Exactly one of each, so a reader finds the pass's own address whether it takes the
            // first match or the last.
            EXPECT_EQ(occurrences(record, "<SUBNETADDRESS>"), 1u);
            EXPECT_EQ(occurrences(record, "<BROADCASTADDRESS>"), 1u);
            EXPECT_EQ(record.substr(record.size() - kPassTail.size()), kPassTail);
        }
    }
}

// One crafted reply of 8 KB with 254 one-character ports would copy its common part into 254
// records; what one reply yields is bounded, and what it yields is whole records.
TEST(AdapterRecords, WhatOneReplyYieldsIsBounded) {
    Texts lines;
    for (int port = 1; port < 256; ++port)
        if (port != ' ') lines.push_back("P " + std::string(1, static_cast<char>(port)) + " v");
    // The 300 common elements come to 5180 bytes: 10 of 14 bytes, 90 of 16 and 200 of 18. Copied
    // for 254 ports, that would be more than 1.3 million bytes from a reply of about 4 KB.
    for (int key = 0; key < 300; ++key) lines.push_back("K" + std::to_string(key) + " value");
    const Texts records = replyRecords(lines);
    std::size_t bytes = 0;
    for (const std::string& record : records) {
        bytes += record.size();
        // A record cut short at the byte limit would lack this ending.
        EXPECT_EQ(record.substr(record.size() - kPassTail.size()), kPassTail);
    }
    EXPECT_GE(records.size(), 1u);
    EXPECT_LE(records.size(), kMaxRecordsPerReply);
    EXPECT_LE(bytes, kMaxRecordBytesPerReply);
    // The ports that sort first are the ones kept.
    if (!records.empty()) {
        // Port 0x01 sorts before the other ports in this reply. Calling rfind with position 0
        // tests only whether the record starts with the text.
        EXPECT_EQ(records.front().rfind("<ADAPTERPORT>\x01</ADAPTERPORT><P>v</P>", 0), 0u);
    }

    // A reply far larger than any adapter's but within the bounds loses nothing.
    Texts ordinary;
    for (const char port : {'1', '2', '3', '4', '5', '6', '7', '8'}) ordinary.push_back("NAME " + std::string(1, port) + " n");
    for (int key = 0; key < 40; ++key) ordinary.push_back("K" + std::to_string(key) + " value of some length");
    // One record for each of the 8 ports: neither the limit on records nor the one on bytes takes
    // effect.
    EXPECT_EQ(replyRecords(ordinary).size(), 8u);
}

}  // namespace
