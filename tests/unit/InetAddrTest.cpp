/*
 * Feeds the same address texts to textToAddress and to the real inet_addr and expects equal
 * numbers, covering short forms, hexadecimal, octal, stray blanks and malformed texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/IpLibrary.h"
#include "text/NumberText.h"

namespace {

// textToAddress follows the socket library's inet_addr: compared here with the real one.
TEST(InetAddr, TextToAddressAgreesWithTheSocketLibrary) {
    const char* texts[] = {
        "1.2.3.4", "0.0.0.0", "255.255.255.255", "127.0.0.1",
        "1", "0", "00", "1.2", "1.2.3",                          // fewer parts: the last fills the rest
        "1.65536", "1.0xffffff", "1.2.65535", "1.2.65536",
        "4294967295", "4294967296", "0xffffffff", "0x100000000",
        "0x7f.1", "0X7F.1", "0x", "0xg", "0x100.1",             // hexadecimal
        "010.0.0.1", "0377.0.0.1", "0400.0.0.1", "08.1.1.1", "09", "0377.0377.0377.0377",  // octal
        "", " ", ".", "1.", "1.2.3.", "1..2", ".1.2.3",
        "1.2.3.4.5", "256.1.1.1", "1.2.3.256", "-1.2.3.4", "+1.2.3.4",
        " 1.2.3.4", "1.2.3.4 ", "1.2.3.4\t", "1.2.3.4\n", "1.2.3.4 junk", "1.2.3.4x", "1 .2.3.4",
    };
    const IpLibrary* ip = IpLibrary::getInstance();
    for (const char* text : texts) {
        SCOPED_TRACE(testing::Message() << "\"" << text << "\"");
        const std::uint32_t expected = static_cast<std::uint32_t>(ip->ntohl(ip->inet_addr(text)));
        EXPECT_EQ(textToAddress(text), expected) << std::hex << "socket library: " << expected;
    }
}

}  // namespace
