/*
 * Checks how Enumerate hands a caller the records that an earlier Discover collected:
 * NUL-terminated strings packed back to back, with the needed size reported both on success and on
 * refusal. The fixture initializes the plug-in and runs one search against a loopback adapter
 * whose reply yields two records, so each of its tests starts from a filled table. Later calls
 * then filter that table, empty it with another search, or drop it with Uninitialize. The last
 * test builds its own objects because it has to call Discover before Initialize.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/LoopbackAdapter.h"
#include "host/PluginLibrary.h"
#include "vectors/LoopbackRecords.h"
#include "vectors/ReplyVectors.inc"

namespace {

// The Win32 code ERROR_INSUFFICIENT_BUFFER.
constexpr std::uint32_t kInsufficientBuffer = 122;
// One pass, by unicast, to an adapter that answers on loopback.
constexpr const char* kSearchLoopback = "<RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets><TIMEOUT>300</TIMEOUT>";

using loopbackrecords::kPort1;
using loopbackrecords::kPort2;

class EnumerateBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.loaded());
        ASSERT_TRUE(adapter.bound()) << "127.0.0.1:5353 is taken";
        ASSERT_EQ(plugin.Initialize(), 0u);
        ASSERT_EQ(plugin.Discover(kSearchLoopback), 0u);
        ASSERT_EQ(adapter.queries(), 1);
    }
    void TearDown() override { plugin.Uninitialize(); }

    PluginLibrary plugin;
    // Binds and starts its thread while the fixture is constructed, so it already listens when
    // SetUp sends the search.
    LoopbackAdapter adapter{{LoopbackAdapter::Datagram(std::begin(replyvectors::kHostConfigFullName),
                                                       std::end(replyvectors::kHostConfigFullName))}};
};

TEST_F(EnumerateBuffer, ExactSizeIsFilledCompletelyAndOneByteLessIsRefused) {
    const std::string expected = kPort1 + '\0' + kPort2 + '\0';
    const std::uint32_t exact = static_cast<std::uint32_t>(expected.size());
    // The eight bytes beyond the exact size are a guard area: a write past the size passed in
    // would change an 'x' there.
    std::string buffer(exact + 8, 'x');
    std::uint32_t needed = 0;

    EXPECT_EQ(plugin.Enumerate(&buffer[0], exact - 1, &needed, ""), kInsufficientBuffer);
    EXPECT_EQ(needed, exact);
    EXPECT_EQ(buffer, std::string(exact + 8, 'x'));  // untouched

    EXPECT_EQ(plugin.Enumerate(&buffer[0], exact, &needed, ""), 0u);
    EXPECT_EQ(needed, exact);
    EXPECT_EQ(buffer.substr(0, exact), expected);
    EXPECT_EQ(buffer.substr(exact), std::string(8, 'x'));  // no extra NUL after the last record
}

TEST_F(EnumerateBuffer, FilterNarrowsTheListAndRecordsSurviveUntilTheNextRun) {
    std::string buffer(1024, 'x');
    std::uint32_t needed = 0;
    EXPECT_EQ(plugin.Enumerate(&buffer[0], 1024, &needed, "<ADAPTERPORT>2</ADAPTERPORT>"), 0u);
    // The needed size counts only the records that pass the filter, here one record and its NUL.
    EXPECT_EQ(needed, kPort2.size() + 1);
    EXPECT_EQ(std::string(buffer.c_str()), kPort2);
    EXPECT_EQ(plugin.Enumerate(&buffer[0], 1024, &needed, "<MACUAA>000400ffffff</MACUAA>"), 0u);
    // A filter that matches nothing is a success with zero bytes, not an error.
    EXPECT_EQ(needed, 0u);

    // A run that searches nothing empties the table.
    EXPECT_EQ(plugin.Discover("<UNICAST>1</UNICAST>"), 0u);
    EXPECT_EQ(plugin.Enumerate(&buffer[0], 1024, &needed, ""), 0u);
    EXPECT_EQ(needed, 0u);
}

TEST_F(EnumerateBuffer, UninitializeDropsTheRecords) {
    std::string buffer(1024, 'x');
    std::uint32_t needed = 0;
    // TearDown calls Uninitialize again after this, so a second call in a row has to be harmless.
    EXPECT_EQ(plugin.Uninitialize(), 0u);
    EXPECT_EQ(plugin.Enumerate(&buffer[0], 1024, &needed, ""), 0u);
    EXPECT_EQ(needed, 0u);
}

}  // namespace

namespace {

TEST(DiscoverBeforeInitialize, BuildsNoChainSoNothingIsSentOrFound) {
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    LoopbackAdapter adapter{{LoopbackAdapter::Datagram(std::begin(replyvectors::kHostConfigFullName),
                                                       std::end(replyvectors::kHostConfigFullName))}};
    ASSERT_TRUE(adapter.bound()) << "127.0.0.1:5353 is taken";
    EXPECT_EQ(plugin.Discover(kSearchLoopback), 0u);
    ::Sleep(300);  // a query, had one been sent, would have arrived by now
    EXPECT_EQ(adapter.queries(), 0);
    std::string buffer(64, 'x');
    // Starts at a value other than 0, so that the check below proves Enumerate wrote it.
    std::uint32_t needed = 99;
    EXPECT_EQ(plugin.Enumerate(&buffer[0], 64, &needed, ""), 0u);
    EXPECT_EQ(needed, 0u);

    // After Initialize the same text searches the adapter.
    ASSERT_EQ(plugin.Initialize(), 0u);
    EXPECT_EQ(plugin.Discover(kSearchLoopback), 0u);
    EXPECT_EQ(adapter.queries(), 1);
    // 64 bytes cannot hold both records, so the call is refused, yet the size it reports covers
    // the two of them and shows that both were found.
    EXPECT_EQ(plugin.Enumerate(&buffer[0], 64, &needed, ""), kInsufficientBuffer);
    EXPECT_EQ(needed, kPort1.size() + 1 + kPort2.size() + 1);
    plugin.Uninitialize();
}

}  // namespace
