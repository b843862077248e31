#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "protocol/NcfPacket.h"

namespace {

// Copies only the unread bytes, so a packet compares with a literal vector in both content and
// length.
std::vector<std::uint8_t> contentOf(const ByteBuffer& buffer) {
    return std::vector<std::uint8_t>(buffer.data(), buffer.data() + buffer.remaining());
}

using Mac = std::array<std::uint8_t, 6>;

TEST(NcfPacket, DhcpRequestBytes) {
    const ByteBuffer packet = buildConfigurationPacket("000400a1b2c3", 0x0A010203, dhcpEnablePayload());
    // Bit reversal of the MAC, worked for two bytes: 0x04 is 00000100 and becomes 00100000, 0x20;
    // 0xa1 is 10100001 and becomes 10000101, 0x85.
    std::vector<std::uint8_t> expected = {
        0x4e, 0x43, 0x46, 0x31,              // NCF1
        0x00, 0x01,                          //
        0x00, 0x20, 0x00, 0x85, 0x4d, 0xc3,  // MAC, every byte bit-reversed
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // offsets 12 to 21
        0x0a, 0x01, 0x02, 0x03,              // 10.1.2.3
        0x00, 0x01, 0x00, 0x00,              //
        0x00, 0x00, 0x00, 0x0f,              // payload length
    };
    const std::string payload = "IPDHCPENABLE 1\n";
    expected.insert(expected.end(), payload.begin(), payload.end());
    // 34 header bytes and 15 of payload. This checks the table above, so a miscounted row stops
    // here and not as a mismatch with the packet.
    ASSERT_EQ(expected.size(), 49u);
    EXPECT_EQ(contentOf(packet), expected);
}

TEST(NcfPacket, NumbersAreBigEndian) {
    // 291 characters make the two low length bytes differ, 0x01 and 0x23, so a swapped order would
    // show.
    const std::string payload(0x0123, 'x');
    const std::vector<std::uint8_t> bytes = contentOf(buildConfigurationPacket("", 0xC0A80102, payload));
    ASSERT_EQ(bytes.size(), 34u + 0x0123);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 22, bytes.begin() + 26),
              (std::vector<std::uint8_t>{0xc0, 0xa8, 0x01, 0x02}));
    // The length at offsets 30 to 33 counts the payload alone, without the 34 bytes before it.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 30, bytes.begin() + 34),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x23}));
    // An empty MAC text gives six zero bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 6, bytes.begin() + 12), std::vector<std::uint8_t>(6, 0));
}

TEST(NcfPacket, ReverseBits) {
    const struct {
        std::uint8_t in, out;
    } cases[] = {{0x00, 0x00}, {0x01, 0x80}, {0x12, 0x48}, {0x04, 0x20}, {0xa1, 0x85},
                 {0xb2, 0x4d}, {0xc3, 0xc3}, {0x0f, 0xf0}, {0xfe, 0x7f}, {0xff, 0xff}};
    // Reversing twice gives the value back, so each pair is checked both ways.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.in));
        EXPECT_EQ(reverseBits(c.in), c.out);
        EXPECT_EQ(reverseBits(c.out), c.in);
    }
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end. Bit n moves to 7 - n, worked out here independently of reverseBits.
    for (int value = 0; value < 256; ++value) {
        const std::uint8_t byte = static_cast<std::uint8_t>(value);
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit) reversed |= ((value >> bit) & 1) << (7 - bit);
        ASSERT_EQ(reverseBits(byte), reversed) << value;
    }
}

// Each pair is converted as "%2x" converts it; anything that does not convert gives 0.
TEST(NcfPacket, MacTextPairs) {
    const struct {
        const char* text;
        Mac bytes;
    } cases[] = {
        {"000400a1b2c3", {0x00, 0x04, 0x00, 0xa1, 0xb2, 0xc3}},
        {"0020008548C3", {0x00, 0x20, 0x00, 0x85, 0x48, 0xc3}},     // upper-case digits
        {"000400a1b2c3ff", {0x00, 0x04, 0x00, 0xa1, 0xb2, 0xc3}},   // beyond twelve: ignored
        {"00040", {0x00, 0x04, 0x00, 0, 0, 0}},                     // short: a lone digit still reads
        {"0004a", {0x00, 0x04, 0x0a, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0}},
        {"zz04g1b2c3", {0x00, 0x04, 0x00, 0xb2, 0xc3, 0}},          // no digit first: 0
        {"1g0x 5\t7-1", {0x01, 0x00, 0x05, 0x07, 0xff, 0}},         // digit then stop; 0x; blanks; sign
        {"+f- -f  ", {0x0f, 0x00, 0xf1, 0x00, 0, 0}},               // a sign and no digit; -f wraps
        {"00:04:00:a1", {0x00, 0x00, 0x04, 0x00, 0x00, 0x01}},      // separators shift the pairs
        {"000400a1b2cz", {0x00, 0x04, 0x00, 0xa1, 0xb2, 0x0c}},     // twelve, not all digits
        {"0004 0a1b2c3", {0x00, 0x04, 0x00, 0xa1, 0xb2, 0xc3}},     // a blank before a digit
        {"000400a1b2c", {0x00, 0x04, 0x00, 0xa1, 0xb2, 0x0c}},      // eleven
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(macTextBytes(c.text), c.bytes);
        Mac reversed;
        for (std::size_t i = 0; i < 6; ++i) reversed[i] = reverseBits(c.bytes[i]);
        EXPECT_EQ(macWireBytes(c.text), reversed);
    }
}

TEST(NcfPacket, StaticAddressPayload) {
    // The three lines come in a fixed order whatever the order of the tags. A missing tag still
    // gives its line, with nothing after the blank, and a lower-case tag counts as missing.
    const struct {
        const char* parameters;
        const char* payload;
    } cases[] = {
        {"<IPADDRESS>10.1.2.3</IPADDRESS>", "IPADDRESS 10.1.2.3\nIPGATEWAY \nIPNETMASK \n"},
        {"<IPNETMASK>255.255.0.0</IPNETMASK><IPGATEWAY>10.1.0.1</IPGATEWAY><IPADDRESS>10.1.2.3</IPADDRESS>",
         "IPADDRESS 10.1.2.3\nIPGATEWAY 10.1.0.1\nIPNETMASK 255.255.0.0\n"},
        {"<IPADDRESS> 010.001.2.3</IPADDRESS><ipgateway>1.1.1.1</ipgateway>",  // values as they stand
         "IPADDRESS  010.001.2.3\nIPGATEWAY \nIPNETMASK \n"},
        {"", "IPADDRESS \nIPGATEWAY \nIPNETMASK \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        EXPECT_EQ(staticAddressPayload(c.parameters), c.payload);
    }
    // 19 + 11 + 11 characters, line feeds included and no terminating zero.
    EXPECT_EQ(staticAddressPayload("<IPADDRESS>10.1.2.3</IPADDRESS>").size(), 41u);
    EXPECT_EQ(dhcpEnablePayload().size(), 15u);
}

TEST(NcfPacket, ReadConfigurationReply) {
    // 28 bytes is the smallest reply accepted, as the status ends at offset 27. The 0xee filler
    // makes a read from a wrong offset visible.
    std::vector<std::uint8_t> reply(28, 0xee);
    const Mac wire = {0x00, 0x20, 0x00, 0x85, 0x4d, 0xc3};
    std::copy(wire.begin(), wire.end(), reply.begin() + 6);
    reply[26] = 0x01;
    reply[27] = 0x02;

    Mac mac{};
    std::uint16_t status = 0;
    ASSERT_TRUE(readConfigurationReply(reply.data(), 28, mac, status));
    EXPECT_EQ(mac, wire);
    EXPECT_EQ(status, 0x0102);

    // The reply of a request built for the same MACUAA carries the same MAC bytes.
    const ByteBuffer request = buildConfigurationPacket("000400a1b2c3", 0, "");
    // With an empty payload the request is 34 bytes, so a buffer longer than 28 is accepted as
    // well.
    ASSERT_TRUE(readConfigurationReply(request.data(), request.remaining(), mac, status));
    EXPECT_EQ(mac, macWireBytes("000400a1b2c3"));
    EXPECT_EQ(status, 1);  // a request holds 1 where a reply holds its status

    // 12 bytes already hold the whole MAC and 27 lack just the last status byte, yet neither
    // output may change: the size has to be checked before anything is written.
    for (std::uint32_t size : {0u, 12u, 26u, 27u}) {
        SCOPED_TRACE(size);
        Mac untouched = {1, 2, 3, 4, 5, 6};
        std::uint16_t kept = 77;
        EXPECT_FALSE(readConfigurationReply(reply.data(), size, untouched, kept));
        EXPECT_EQ(untouched, (Mac{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(kept, 77);
    }
    EXPECT_FALSE(readConfigurationReply(nullptr, 28, mac, status));
}

}  // namespace
