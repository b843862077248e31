#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/NumberText.h"
#include "text/TextBuilder.h"

namespace {

constexpr std::uint32_t address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return std::uint32_t{a} << 24 | std::uint32_t{b} << 16 | std::uint32_t{c} << 8 | d;
}

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

struct SignedCase {
    std::int32_t value;
    int radix;
    const char* text;
};

// Results of the runtime's _ltoa (long is 32 bits on Windows), checked under Wine.
TEST(TextBuilder, SignedValueIsWrittenAsLtoaWritesIt) {
    const SignedCase cases[] = {
        {0, 10, "0"},
        {5353, 10, "5353"},
        {9580, 10, "9580"},
        {-1, 10, "-1"},                   // radix 10: a sign
        {-10, 10, "-10"},
        {2147483647, 10, "2147483647"},
        {-2147483647 - 1, 10, "-2147483648"},
        {-1, 16, "ffffffff"},             // any other radix: the bits, unsigned
        {-255, 16, "ffffff01"},
        {-1, 2, "11111111111111111111111111111111"},  // 32 digits, the most there can be
        {-2147483647 - 1, 8, "20000000000"},
        {-1, 36, "1z141z3"},
        {255, 16, "ff"},                  // lower-case letters
        {35, 36, "z"},
        {36, 36, "10"},
        {5353, 2, "1010011101001"},
        {5353, 7, "21415"},
        {123, 0, ""},                     // no such radix: the empty text
        {123, 1, ""},
        {123, 37, ""},
        {123, -10, ""},
    };
    for (const SignedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " radix " << c.radix);
        EXPECT_EQ(TextBuilder(c.value, c.radix).str(), c.text);
    }
}

struct UnsignedCase {
    std::uint32_t value;
    int radix;
    const char* text;
};

// Results of the runtime's _ultoa, checked under Wine.
TEST(TextBuilder, UnsignedValueIsWrittenAsUltoaWritesIt) {
    const UnsignedCase cases[] = {
        {0u, 10, "0"},
        {5353u, 10, "5353"},
        {4294967295u, 10, "4294967295"},  // never a sign
        {2147483648u, 10, "2147483648"},
        {4294967295u, 16, "ffffffff"},
        {4294967295u, 2, "11111111111111111111111111111111"},
        {4294967295u, 3, "102002022201221111210"},
        {4294967295u, 36, "1z141z3"},
        {2147483648u, 36, "zik0zk"},
        {5353u, 16, "14e9"},
        {5353u, 36, "44p"},
        {10u, 16, "a"},
        {1u, 0, ""},
        {1u, 37, ""},
    };
    for (const UnsignedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " radix " << c.radix);
        EXPECT_EQ(TextBuilder(c.value, c.radix).str(), c.text);
    }
}

TEST(TextBuilder, ComposesText) {
    EXPECT_EQ(TextBuilder("IPPORT=").str(), "IPPORT=");
    EXPECT_EQ(TextBuilder(static_cast<const char*>(nullptr)).str(), "");  // a null pointer starts empty
    EXPECT_EQ(TextBuilder(std::string("a\0b", 3)).str(), std::string("a\0b", 3));
    EXPECT_EQ(TextBuilder("a").append(std::string("b")).append("c").appendDecimal(5353).str(), "abc5353");
    EXPECT_EQ(TextBuilder("a").append(static_cast<const char*>(nullptr)).append("").str(), "a");
    const std::uint32_t decimals[] = {0u, 9u, 10u, 4294967295u, 2147483648u};
    const char* texts[] = {"0", "9", "10", "4294967295", "2147483648"};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(decimals[i]);
        EXPECT_EQ(TextBuilder("").appendDecimal(decimals[i]).str(), texts[i]);
    }
    TextBuilder builder("x");
    const std::string copy = builder.str();
    builder.append("y");
    EXPECT_EQ(copy, "x");  // str() is a copy
    EXPECT_EQ(builder.str(), "xy");
}

struct HexCase {
    std::vector<std::uint8_t> bytes;
    std::int32_t count;
    std::uint8_t spaced;
    const char* text;
};

TEST(NumberText, HexTextWritesTwoLowerCaseDigitsPerByte) {
    const std::vector<std::uint8_t> mac = {0x00, 0x04, 0x00, 0xa1, 0xb2, 0xc3};
    const HexCase cases[] = {
        {mac, 6, 0, "000400a1b2c3"},
        {mac, 6, 1, "00 04 00 a1 b2 c3 "},  // a blank after every byte, the last one included
        {mac, 2, 0, "0004"},                // only count bytes
        {mac, 0, 0, ""},                    // no bytes
        {mac, 0, 1, ""},
        {mac, -1, 0, ""},                   // a negative count gives nothing
        {mac, 6, 2, "000400a1b2c3"},        // only 1 means spaced
        {mac, 6, 0xFF, "000400a1b2c3"},
        {{0xff, 0x10, 0x0f}, 3, 0, "ff100f"},
        {{0xAB}, 1, 1, "ab "},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " spaced " << int{c.spaced});
        EXPECT_EQ(hexText(c.bytes.data(), c.count, c.spaced), c.text);
    }
    EXPECT_EQ(hexText(nullptr, 6, 0), "");
    EXPECT_EQ(hexText(nullptr, 6, 1), "");
}

TEST(NumberText, AddressToTextWritesTheMostSignificantByteFirst) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {address(10, 0, 0, 1), "10.0.0.1"},
        {kNone, "255.255.255.255"},
        {0u, "0.0.0.0"},
        {address(192, 168, 1, 255), "192.168.1.255"},
        {address(1, 2, 3, 4), "1.2.3.4"},
        {address(127, 0, 0, 1), "127.0.0.1"},
        {address(128, 8, 80, 200), "128.8.80.200"},  // no sign for bytes above 127, no leading zeros
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(addressToText(c.first), c.second);
    }
}

struct AddressCase {
    std::string text;
    std::uint32_t address;
};

// Every row is what ws2_32's inet_addr gave under Wine (converted to host order).
TEST(NumberText, TextToAddressFollowsInetAddr) {
    const AddressCase cases[] = {
        // Four parts, each a byte.
        {"1.2.3.4", address(1, 2, 3, 4)},
        {"0.0.0.0", 0u},
        {"192.168.1.255", address(192, 168, 1, 255)},
        {"1.2.3.255", address(1, 2, 3, 255)},
        {"1.2.3.256", kNone},
        {"256.1.1.1", kNone},
        {"255.255.255.256", kNone},
        // All ones is a valid address with the same value as an invalid text.
        {"255.255.255.255", kNone},
        {"4294967295", kNone},
        {"0xffffffff", kNone},
        {"037777777777", kNone},
        // Fewer parts: the last one fills the remaining bytes.
        {"1", 1u},
        {"0", 0u},
        {"127.1", address(127, 0, 0, 1)},
        {"1.2", address(1, 0, 0, 2)},
        {"1.16777215", address(1, 255, 255, 255)},
        {"1.16777216", kNone},  // too big for the 24 bits
        {"1.2.3", address(1, 2, 0, 3)},
        {"127.0.1", address(127, 0, 0, 1)},
        {"192.168.1", address(192, 168, 0, 1)},
        {"1.2.65535", address(1, 2, 255, 255)},
        {"1.2.65536", kNone},   // too big for the 16 bits
        {"4294967296", kNone},  // beyond 32 bits
        {"12345678901", kNone},
        {"99999999999999999999", kNone},
        {"1.2.3.99999999999", kNone},
        {"4294967295.0", kNone},
        // Octal with a leading 0, hexadecimal with a leading 0x or 0X.
        {"010.0.0.1", address(8, 0, 0, 1)},
        {"01.02.03.04", address(1, 2, 3, 4)},
        {"1.2.3.04", address(1, 2, 3, 4)},
        {"1.2.3.0004", address(1, 2, 3, 4)},
        {"0177.1", address(127, 0, 0, 1)},
        {"00", 0u},
        {"08.1.1.1", kNone},  // 8 is no octal digit
        {"09", kNone},
        {"0.0.0.08", kNone},
        {"0377.0377.0377.0377", kNone},  // 0377 is 255: all ones
        {"0400.1.1.1", kNone},
        {"0x10.0.0.1", address(16, 0, 0, 1)},
        {"0X10.0.0.1", address(16, 0, 0, 1)},
        {"0xA.0xb.0xC.0xd", address(10, 11, 12, 13)},
        {"0x1.0x2.0x3.0x4", address(1, 2, 3, 4)},
        {"0x7f.1", address(127, 0, 0, 1)},
        {"0x100.1.1.1", kNone},
        {"0x100000000", kNone},
        {"000000000001.1.1.1", address(1, 1, 1, 1)},  // leading zeros of any length
        {"0x0000000001.1.1.1", address(1, 1, 1, 1)},
        {"0x00000000000000000000001", 1u},
        {"00000000000000000000000001", 1u},
        {"0x", kNone},        // 0x needs a hexadecimal digit
        {"0x.1.2.3", kNone},
        {"0x ", kNone},
        {"1.0x", kNone},
        {"1.0xg", kNone},
        {"0x1g", kNone},
        {"0xx1", kNone},
        {"0x0x1", kNone},
        {"1e3", kNone},
        // Empty text and blanks.
        {"", kNone},
        {" ", 0u},            // exactly one blank: 0 (Windows' special case)
        {"  ", kNone},
        {" 1.2.3.4", kNone},  // no leading white space
        {"\t1.2.3.4", kNone},
        // White space ends the address; what follows is ignored.
        {"1.2.3.4 ", address(1, 2, 3, 4)},
        {"1.2.3.4  junk", address(1, 2, 3, 4)},
        {"1.2.3.4 5", address(1, 2, 3, 4)},
        {"1.2.3.4 .", address(1, 2, 3, 4)},
        {"1.2.3.4\t", address(1, 2, 3, 4)},
        {"1.2.3.4\t junk", address(1, 2, 3, 4)},
        {"1.2.3.4\n", address(1, 2, 3, 4)},
        {"1.2.3.4\r", address(1, 2, 3, 4)},
        {"1.2.3.4\v", address(1, 2, 3, 4)},
        {"1.2.3.4\f", address(1, 2, 3, 4)},
        {"1.2.3 ", address(1, 2, 0, 3)},
        {"1 .2.3.4", 1u},     // the blank ends the address after its first part
        {"1 ", 1u},
        {"0 ", 0u},
        {"255.255.255.255 ", kNone},
        {std::string("1.2.3.4\0junk", 12), address(1, 2, 3, 4)},  // read as a C string
        // Any other character after a part makes the text invalid.
        {"1.2.3.4junk", kNone},
        {"1.2.3.4x", kNone},
        {"1.2.3.4.", kNone},
        {"1.2.3.4.5", kNone},  // at most four parts
        {"1.2.3.4:80", kNone},
        {"10.0.0.1/24", kNone},
        {"1.2.3.4;", kNone},
        {"1.2.3.4,", kNone},
        {"1.2.3.4\x01", kNone},
        {"1.2.3.4\x80", kNone},
        {"1.2.3.4\xa0", kNone},  // not white space in the C locale
        {"1.2.3.4\x85", kNone},
        {"1. 2.3.4", kNone},
        {"1..2.3", kNone},
        {".1.2.3", kNone},
        {"1.2.3.", kNone},
        {"1.", kNone},
        {"+1.2.3.4", kNone},  // no signs
        {"-1.2.3.4", kNone},
        {"1.2.3.-4", kNone},
        {"1.2.3.+4", kNone},
        {"a.b.c.d", kNone},
        {"localhost", kNone},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(textToAddress(c.text), c.address);
    }
}

struct DottedQuadCase {
    std::string text;
    std::size_t at;        // where reading starts
    bool read;
    std::uint32_t address;
    std::size_t end;       // where `at` stands after a read
};

TEST(NumberText, ReadDottedQuadTakesFourDecimalPartsOnly) {
    const DottedQuadCase cases[] = {
        {"10.1.2.3", 0, true, address(10, 1, 2, 3), 8},
        {"0.0.0.0", 0, true, 0u, 7},
        {"255.255.255.255", 0, true, kNone, 15},
        {"010.001.002.000", 0, true, address(10, 1, 2, 0), 15},  // decimal, not octal as inet_addr reads it
        {"x10.1.2.3/24", 1, true, address(10, 1, 2, 3), 9},       // stops at what follows the address
        {"10.1.2.3-10.1.2.9", 9, true, address(10, 1, 2, 9), 17},
        {"10.1.2.3 ", 0, true, address(10, 1, 2, 3), 8},
        {"10.1.2.3.", 0, true, address(10, 1, 2, 3), 8},          // the caller decides what may follow
        {"10.1.2", 0, false, 0, 0},
        {"10.1.2.", 0, false, 0, 0},
        {"10.1..2.3", 0, false, 0, 0},
        {".10.1.2", 0, false, 0, 0},
        {"10.1.2.256", 0, false, 0, 0},
        {"10.1.2.0004", 0, false, 0, 0},                           // a fourth digit is no part of three
        {"1000.1.2.3", 0, false, 0, 0},
        {"0x0a.1.2.3", 0, false, 0, 0},
        {"10.1.2.-3", 0, false, 0, 0},
        {" 10.1.2.3", 0, false, 0, 0},
        {"10", 0, false, 0, 0},
        {"", 0, false, 0, 0},
        {"10.1.2.3", 8, false, 0, 0},                              // nothing left to read
    };
    for (const DottedQuadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " from " << c.at);
        std::size_t at = c.at;
        std::uint32_t value = 0x12345678u;
        EXPECT_EQ(readDottedQuad(c.text, at, value), c.read);
        EXPECT_EQ(value, c.read ? c.address : 0x12345678u);
        EXPECT_EQ(at, c.read ? c.end : c.at);
    }
}

TEST(NumberText, AddressTextRoundTrips) {
    const std::uint32_t addresses[] = {0u, 1u, address(10, 0, 0, 1), address(192, 168, 254, 1), address(224, 0, 0, 251),
                                       address(255, 255, 255, 254)};
    for (std::uint32_t value : addresses) {
        SCOPED_TRACE(value);
        EXPECT_EQ(textToAddress(addressToText(value)), value);
    }
}

}  // namespace
