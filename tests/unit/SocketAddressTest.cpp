/*
 * Compares the 16 raw bytes of a SocketAddress with hand-written ones, then checks that its
 * getters return the host-order numbers it was built from.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "net/SocketAddress.h"

namespace {

using Bytes = std::array<std::uint8_t, 16>;

// Uses EXPECT for the length, since an ASSERT needs a function returning void.
Bytes bytesOf(const SocketAddress& address) {
    Bytes bytes;
    EXPECT_EQ(address.length(), 16);
    std::memcpy(bytes.data(), address.bytes(), bytes.size());
    return bytes;
}

TEST(SocketAddress, HoldsFamilyThenPortAndAddressInNetworkOrder) {
    struct Case {
        std::uint32_t address;
        std::uint16_t port;
        Bytes bytes;
    };
    const Case cases[] = {
        // Family 2 in the machine's little-endian order, then big-endian port and address.
        {0x0A010203, 9580, {0x02, 0x00, 0x25, 0x6c, 0x0a, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x7F000001, 5353, {0x02, 0x00, 0x14, 0xe9, 0x7f, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0xFFFFFFFF, 65535, {0x02, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x00000000, 0, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0xC0A80080, 1, {0x02, 0x00, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << ":" << std::dec << c.port);
        const SocketAddress address(c.address, c.port);
        EXPECT_EQ(bytesOf(address), c.bytes);
        EXPECT_EQ(address.port(), c.port);
        EXPECT_EQ(address.address(), c.address);
        // A copy must carry the same 16 bytes.
        const SocketAddress copy = address;
        EXPECT_EQ(bytesOf(copy), c.bytes);
    }
}

TEST(SocketAddress, DefaultIsFamilyTwoAndZeros) {
    const SocketAddress address;
    // The parentheses keep the commas of the braces from splitting the macro's arguments.
    EXPECT_EQ(bytesOf(address), (Bytes{0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(address.port(), 0);
    EXPECT_EQ(address.address(), 0u);
}

}  // namespace
