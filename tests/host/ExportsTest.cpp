/*
 * Pins down the return codes and output rules of the plug-in's exports where no adapter is needed:
 * null or malformed arguments, empty results, exact buffer sizes, and calls made outside an
 * Initialize and Uninitialize pair. The fixture only loads the DLL and leaves Initialize to the
 * tests, since several of them depend on its not having run. Output variables and buffers are
 * filled with marker values first, which lets a test tell "left alone" from "written".
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/PluginLibrary.h"

namespace {

// These three are the Win32 codes ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER and
// ERROR_INVALID_ADDRESS.
constexpr std::uint32_t kInvalidParameter = 87;
constexpr std::uint32_t kInsufficientBuffer = 122;
constexpr std::uint32_t kInvalidAddress = 487;
// Searches nothing: no LocalSubnets and no RemoteSubnets element.
constexpr const char* kSearchNothing = "<UNICAST>1</UNICAST>";

class Exports : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plugin.loaded()); }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, and then this function
        // pointer may still be null.
        if (plugin.loaded()) plugin.Uninitialize();
    }
    PluginLibrary plugin;
};

TEST_F(Exports, NullArgumentsAreRefusedBeforeAnyWork) {
    char buffer[16];
    std::uint32_t needed = 12345;
    EXPECT_EQ(plugin.Discover(nullptr), kInvalidParameter);
    EXPECT_EQ(plugin.Enumerate(nullptr, sizeof buffer, &needed, ""), kInvalidParameter);
    EXPECT_EQ(plugin.Enumerate(buffer, sizeof buffer, nullptr, ""), kInvalidParameter);
    EXPECT_EQ(plugin.Enumerate(buffer, sizeof buffer, &needed, nullptr), kInvalidParameter);
    EXPECT_EQ(needed, 12345u);  // nothing written before the checks pass
    // Configure answers a null argument with a different code from the other exports, so the two
    // codes must not be merged.
    EXPECT_EQ(plugin.Configure(nullptr, ""), kInvalidAddress);
    EXPECT_EQ(plugin.Configure("", nullptr), kInvalidAddress);
    EXPECT_EQ(plugin.ResolveHostName(nullptr, buffer, sizeof buffer, &needed), kInvalidParameter);
    EXPECT_EQ(plugin.ResolveHostName("localhost", nullptr, sizeof buffer, &needed), kInvalidParameter);
    EXPECT_EQ(plugin.ResolveHostName("localhost", buffer, sizeof buffer, nullptr), kInvalidParameter);
    EXPECT_EQ(needed, 12345u);
}

TEST_F(Exports, RegisterRemoteSubnetsNeedsANonEmptyRemoteSubnetsValue) {
    const char* refused[] = {
        nullptr,
        "",
        "<LocalSubnets>1</LocalSubnets>",
        "<RemoteSubnets></RemoteSubnets>",
        "<remotesubnets>10.0.0.0:255.0.0.0;</remotesubnets>",  // names are case-sensitive
        "<RemoteSubnets>10.0.0.0:255.0.0.0;",                   // no closing tag
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text ? text : "(null)");
        EXPECT_EQ(plugin.RegisterRemoteSubnets(text), kInvalidParameter);
    }
}

TEST_F(Exports, EnumerateWithNothingFoundNeedsNoBytesAndWritesNone) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    std::uint32_t needed = 99;
    // A size of 0 is no error in itself: nothing is needed, so nothing fails to fit.
    EXPECT_EQ(plugin.Enumerate(buffer, 0, &needed, ""), 0u);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(plugin.Enumerate(buffer, sizeof buffer, &needed, "<MACUAA>000400a112c3</MACUAA>"), 0u);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
}

TEST_F(Exports, ResolveHostNameWritesTheAddressOnlyIntoABufferThatHoldsIt) {
    // A dotted quad resolves without asking any name server.
    const std::string expected = "127.0.0.1";
    // The text has 9 characters, so exact is 10. The refused call offers 9 bytes, enough for the
    // characters but not for the NUL.
    const std::uint32_t exact = static_cast<std::uint32_t>(expected.size()) + 1;
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    std::uint32_t needed = 0;
    EXPECT_EQ(plugin.ResolveHostName("127.0.0.1", buffer, exact - 1, &needed), kInsufficientBuffer);
    EXPECT_EQ(needed, exact);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));  // untouched
    EXPECT_EQ(plugin.ResolveHostName("127.0.0.1", buffer, exact, &needed), 0u);
    EXPECT_EQ(needed, exact);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(buffer[exact], 'x');  // nothing past the terminating NUL
}

TEST_F(Exports, InitializeTwiceAndUninitializeWithoutInitializeSucceed) {
    EXPECT_EQ(plugin.Uninitialize(), 0u);
    EXPECT_EQ(plugin.Initialize(), 0u);
    // Only the return codes are checked here, so this test does not settle whether a second
    // Initialize needs a second Uninitialize to match it.
    EXPECT_EQ(plugin.Initialize(), 0u);
    EXPECT_EQ(plugin.Uninitialize(), 0u);
    EXPECT_EQ(plugin.Uninitialize(), 0u);
    // Leaves the plug-in initialized on purpose of the sequence: a start after repeated stops must
    // work too, and TearDown ends it.
    EXPECT_EQ(plugin.Initialize(), 0u);
}

TEST_F(Exports, ExportsWorkBeforeInitializeAndAfterUninitialize) {
    char buffer[8];
    std::uint32_t needed = 99;
    EXPECT_EQ(plugin.Discover(kSearchNothing), 0u);
    EXPECT_EQ(plugin.Enumerate(buffer, sizeof buffer, &needed, ""), 0u);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(plugin.Initialize(), 0u);
    EXPECT_EQ(plugin.Discover(kSearchNothing), 0u);
    EXPECT_EQ(plugin.Uninitialize(), 0u);
    // Set back to 99, otherwise the 0 left by the earlier Enumerate would satisfy the last check.
    needed = 99;
    EXPECT_EQ(plugin.Enumerate(buffer, sizeof buffer, &needed, ""), 0u);
    EXPECT_EQ(needed, 0u);
}

}  // namespace
