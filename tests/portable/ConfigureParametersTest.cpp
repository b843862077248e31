/*
 * Checks the functions that work on configuration text written as <NAME>value</NAME> elements:
 * merging new parameters over a device's own, spotting a DHCP request, and checking or rewriting
 * IPv4 addresses. The address functions share one lenient reading, in which parts are decimal,
 * missing parts are 0 and trailing text is ignored, so the tables should stay in step with each
 * other. The subnet check takes text in which address and mask stand together, as they do after a
 * merge.
 */
#include <gtest/gtest.h>

#include "configure/ConfigureParameters.h"

namespace {

// A parameter the device already has is not edited in place: the old element goes and the new one
// is added at the end, so IPADDRESS moves behind IPNETMASK in the first case. An empty element
// such as IPGATEWAY is written too. Elements not named in the parameters stay as they were.
TEST(ConfigureParameters, MergeWritesEveryParameterOverTheDevice) {
    const struct {
        const char* device;
        const char* parameters;
        const char* merged;
    } cases[] = {
        {"<IPADDRESS>10.0.0.5</IPADDRESS><IPNETMASK>255.0.0.0</IPNETMASK>", "<IPADDRESS>10.0.0.9</IPADDRESS>",
         "<IPNETMASK>255.0.0.0</IPNETMASK><IPADDRESS>10.0.0.9</IPADDRESS>"},
        {"<MACUAA>000400a112c3</MACUAA>", "<IPADDRSOURCE>1</IPADDRSOURCE><IPGATEWAY></IPGATEWAY>",
         "<MACUAA>000400a112c3</MACUAA><IPADDRSOURCE>1</IPADDRSOURCE><IPGATEWAY></IPGATEWAY>"},
        {"<A>1</A>", "", "<A>1</A>"},
        // An element after one without its closing tag is not reached.
        {"<A>1</A>", "<B>2<C>3</C>", "<A>1</A>"},
        {"<A>1</A>", "<C>3</C><B>2<D>4</D>", "<A>1</A><C>3</C>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        EXPECT_EQ(mergeParameters(c.device, c.parameters), c.merged);
    }
}

// The value is compared as text, not read as a number, so a leading blank or a second digit makes
// it false. A missing element counts as no request.
TEST(ConfigureParameters, DhcpOnlyForExactlyOne) {
    EXPECT_TRUE(isDhcpRequested("<IPADDRSOURCE>1</IPADDRSOURCE>"));
    EXPECT_FALSE(isDhcpRequested("<IPADDRSOURCE>0</IPADDRSOURCE>"));
    EXPECT_FALSE(isDhcpRequested("<IPADDRSOURCE> 1</IPADDRSOURCE>"));
    EXPECT_FALSE(isDhcpRequested("<IPADDRSOURCE>11</IPADDRSOURCE>"));
    EXPECT_FALSE(isDhcpRequested(""));
}

TEST(ConfigureParameters, AddressValidity) {
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.10", true},   {"10.1", true},          {"0.0.0.0", false},   {"255.255.255.255", false},
        {"256.1.1.1", false},     {"1.2.3.-1", false},     {"", false},          {"printer", false},
        {" 10.0.0.1", true},      {"10.0.0.1 junk", true}, {"10.0.0.1.5", true}, {"010.001.000.020", true},
        {"1.2.3.99999999999", false}, {"0.0.0.1", true},   {"255.255.255.254", true}, {"1..2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(isValidAddress(c.first), c.second);
    }
}

TEST(ConfigureParameters, ValidatesPresentAddressesOnly) {
    EXPECT_TRUE(validateAddresses("<MACUAA>x</MACUAA>"));
    EXPECT_TRUE(validateAddresses("<IPADDRESS>10.0.0.9</IPADDRESS><IPNETMASK>255.0.0.0</IPNETMASK>"));
    // A present but empty element is checked and fails, whereas an absent one is passed over. One
    // bad element is enough, although the address before it is valid.
    EXPECT_FALSE(validateAddresses("<IPADDRESS>10.0.0.9</IPADDRESS><IPGATEWAY></IPGATEWAY>"));
    // The mask is held to the same rule as an address, so all ones is refused here even though the
    // subnet check below accepts it as a /32 mask.
    EXPECT_FALSE(validateAddresses("<IPNETMASK>255.255.255.255</IPNETMASK>"));
    EXPECT_FALSE(validateAddresses("<IPADDRESS>0.0.0.0</IPADDRESS><IPNETMASK>255.0.0.0</IPNETMASK>"));
}

// Leading zeros do not mean octal: 010 becomes 10, not 8. Missing parts are filled in at the end,
// so 10.1 becomes 10.1.0.0.
TEST(ConfigureParameters, NormalisedTextNamesTheAddressTheCheckRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"010.001.000.020", "10.1.0.20"}, {"10.0.0.5", "10.0.0.5"}, {"000.0.0.1", "0.0.0.1"},
        {"10.1", "10.1.0.0"},             {"10", "10.0.0.0"},       {" 10.0.0.7 junk", "10.0.0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The function rewrites its argument in place, so each case needs a string of its own.
        std::string text = c.first;
        normalizeAddress(text);
        EXPECT_EQ(text, c.second);
    }
}

TEST(ConfigureParameters, NetworkAndBroadcastAddressesOfTheSubnet) {
    const struct {
        std::uint32_t address;
        std::uint32_t mask;
        bool refused;
    } cases[] = {
        {0x0AE701FF, 0xFFFFFF00, true},   // 10.231.1.255/24: broadcast
        {0x0AE70100, 0xFFFFFF00, true},   // 10.231.1.0/24: network
        {0x0AE7017F, 0xFFFFFF80, true},   // 10.231.1.127/25: broadcast
        {0x0AE70180, 0xFFFFFF80, true},   // 10.231.1.128/25: network
        {0x0AE7017F, 0xFFFFFF00, false},  // 10.231.1.127/24: a host
        {0x0AE7010C, 0xFFFFFFFC, true},   // 10.231.1.12/30: network
        {0x0AE7010F, 0xFFFFFFFC, true},   // 10.231.1.15/30: broadcast
        {0x0AE7010D, 0xFFFFFFFC, false},  // 10.231.1.13/30: one of its two hosts
        {0x0AE7010C, 0xFFFFFFFE, false},  // /31: both addresses are hosts (RFC 3021)
        {0x0AE7010D, 0xFFFFFFFE, false},
        {0x0AE7010C, 0xFFFFFFFF, false},  // /32: the one address is the host
        {0x0A000000, 0xFF000000, true},   // 10.0.0.0/8
        {0x0AFFFFFF, 0xFF000000, true},   // 10.255.255.255/8
        {0x0A00FFFF, 0xFF000000, false},  // 10.0.255.255/8: a host
        {0xC0A80000, 0xFFFF0000, true},   // 192.168.0.0/16
        {0x0AE70100, 0xFFFF0000, false},  // 10.231.1.0/16: a host
    };
    for (const auto& c : cases) {
        // std::hex stays in force for the rest of the message, so the mask is printed in
        // hexadecimal too.
        SCOPED_TRACE(testing::Message() << std::hex << c.address << "/" << c.mask);
        EXPECT_EQ(isNetworkOrBroadcast(c.address, c.mask), c.refused);
    }
}

TEST(ConfigureParameters, TheMergedAddressIsCheckedUnderTheMergedMask) {
    const struct {
        const char* merged;
        bool refused;
    } cases[] = {
        {"<IPADDRESS>10.231.1.255</IPADDRESS><IPNETMASK>255.255.255.0</IPNETMASK>", true},
        {"<IPNETMASK>255.255.255.0</IPNETMASK><IPADDRESS>10.231.1.0</IPADDRESS>", true},
        {"<IPADDRESS>10.231.1.127</IPADDRESS><IPNETMASK>255.255.255.128</IPNETMASK>", true},
        {"<IPADDRESS>10.231.1.127</IPADDRESS><IPNETMASK>255.255.255.0</IPNETMASK>", false},
        // Read as the validation reads them: decimal with leading zeros, missing parts 0.
        {"<IPADDRESS>010.231.001.255</IPADDRESS><IPNETMASK>255.255.255.000</IPNETMASK>", true},
        {"<IPADDRESS>10.231</IPADDRESS><IPNETMASK>255.255.255.0</IPNETMASK>", true},
        {"<IPADDRESS>10.231.1.12</IPADDRESS><IPNETMASK>255.255.255.254</IPNETMASK>", false},
        // Without a known mask, or without an address, there is nothing to check.
        {"<IPADDRESS>10.231.1.255</IPADDRESS>", false},
        {"<IPNETMASK>255.255.255.0</IPNETMASK>", false},
        {"<IPADDRESS>10.231.1.255</IPADDRESS><IPGATEWAY>10.231.1.254</IPGATEWAY>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merged);
        // A false result means either a usable host address or that address or mask was absent, so
        // it does not prove that a check took place.
        EXPECT_EQ(namesItsSubnet(c.merged), c.refused);
    }
}

// Only zeros in front go, and the last character is kept even if it is a zero; the zeros inside
// 100 stay. Empty text stays empty and does not become 0.
TEST(ConfigureParameters, StripLeadingZerosKeepsOneZero) {
    const std::pair<const char*, const char*> cases[] = {{"007", "7"}, {"000", "0"}, {"0", "0"}, {"", ""}, {"100", "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(stripLeadingZeros(c.first), c.second);
    }
}

}  // namespace
