#include <gtest/gtest.h>

#include "configure/ConfigureParameters.h"

namespace {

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
    EXPECT_FALSE(validateAddresses("<IPADDRESS>10.0.0.9</IPADDRESS><IPGATEWAY></IPGATEWAY>"));
    EXPECT_FALSE(validateAddresses("<IPNETMASK>255.255.255.255</IPNETMASK>"));
    EXPECT_FALSE(validateAddresses("<IPADDRESS>0.0.0.0</IPADDRESS><IPNETMASK>255.0.0.0</IPNETMASK>"));
}

TEST(ConfigureParameters, NormalisedTextNamesTheAddressTheCheckRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"010.001.000.020", "10.1.0.20"}, {"10.0.0.5", "10.0.0.5"}, {"000.0.0.1", "0.0.0.1"},
        {"10.1", "10.1.0.0"},             {"10", "10.0.0.0"},       {" 10.0.0.7 junk", "10.0.0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string text = c.first;
        normalizeAddress(text);
        EXPECT_EQ(text, c.second);
    }
}

TEST(ConfigureParameters, StripLeadingZerosKeepsOneZero) {
    const std::pair<const char*, const char*> cases[] = {{"007", "7"}, {"000", "0"}, {"0", "0"}, {"", ""}, {"100", "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(stripLeadingZeros(c.first), c.second);
    }
}

}  // namespace
