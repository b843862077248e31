#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/LoopbackAdapter.h"
#include "host/PluginLibrary.h"
#include "vectors/ReplyVectors.inc"

namespace {

constexpr std::uint32_t kInvalidParameter = 87;
constexpr std::uint32_t kInsufficientBuffer = 122;
// One pass, by unicast, to an adapter that answers on loopback.
constexpr const char* kSearchLoopback = "<RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets><TIMEOUT>300</TIMEOUT>";

// The report as the export hands it out: its needed size, then a call with exactly that size.
std::string reportOf(PluginLibrary& plugin) {
    char probe[1] = {'x'};
    std::uint32_t needed = 0;
    const std::uint32_t code = plugin.ReportLastSearch(probe, 0, &needed);
    if (code == 0) return std::string();
    EXPECT_EQ(code, kInsufficientBuffer);
    std::string buffer(needed, 'x');
    EXPECT_EQ(plugin.ReportLastSearch(&buffer[0], needed, &needed), 0u);
    EXPECT_EQ(needed, buffer.size());
    return buffer;
}

std::vector<std::string> stringsOf(const std::string& buffer) {
    std::vector<std::string> strings;
    for (std::size_t start = 0; start < buffer.size();) {
        const std::size_t end = buffer.find('\0', start);
        strings.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return strings;
}

std::string valueOf(const std::string& text, const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::size_t start = text.find(open);
    if (start == std::string::npos) return "(missing)";
    const std::size_t end = text.find("</" + name + ">", start);
    return text.substr(start + open.size(), end - start - open.size());
}

class SearchReportBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.loaded());
        ASSERT_TRUE(adapter.bound()) << "127.0.0.1:5353 is taken";
        ASSERT_EQ(plugin.Initialize(), 0u);
    }
    void TearDown() override { plugin.Uninitialize(); }

    PluginLibrary plugin;
    LoopbackAdapter adapter{{LoopbackAdapter::Datagram(std::begin(replyvectors::kHostConfigFullName),
                                                       std::end(replyvectors::kHostConfigFullName))}};
};

TEST_F(SearchReportBuffer, HoldsNothingBeforeTheFirstSearchAndAfterUninitialize) {
    char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    std::uint32_t needed = 99;
    EXPECT_EQ(plugin.ReportLastSearch(buffer, 0, &needed), 0u);
    EXPECT_EQ(needed, 0u);
    ASSERT_EQ(plugin.Discover(kSearchLoopback), 0u);
    EXPECT_FALSE(reportOf(plugin).empty());
    EXPECT_EQ(plugin.Uninitialize(), 0u);
    EXPECT_EQ(plugin.ReportLastSearch(buffer, sizeof buffer, &needed), 0u);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, 'x'));
}

TEST_F(SearchReportBuffer, KeepsToEnumeratesBufferProtocol) {
    ASSERT_EQ(plugin.Discover(kSearchLoopback), 0u);
    const std::string expected = reportOf(plugin);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.back(), '\0');
    const std::uint32_t exact = static_cast<std::uint32_t>(expected.size());
    struct BufferCase {
        const char* why;
        std::uint32_t size;
        std::uint32_t code;
    };
    const BufferCase cases[] = {
        {"empty", 0, kInsufficientBuffer},
        {"one byte less", exact - 1, kInsufficientBuffer},
        {"exactly the needed size", exact, 0},
        {"larger", exact + 8, 0},
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(c.why);
        std::string buffer(exact + 8, 'x');
        std::uint32_t needed = 0;
        EXPECT_EQ(plugin.ReportLastSearch(&buffer[0], c.size, &needed), c.code);
        EXPECT_EQ(needed, exact);
        if (c.code == 0) {
            EXPECT_EQ(buffer.substr(0, exact), expected);
            EXPECT_EQ(buffer.substr(exact), std::string(8, 'x'));  // no extra NUL after the last text
        } else {
            EXPECT_EQ(buffer, std::string(exact + 8, 'x'));  // untouched
        }
    }
    char buffer[8];
    std::uint32_t needed = 12345;
    EXPECT_EQ(plugin.ReportLastSearch(nullptr, sizeof buffer, &needed), kInvalidParameter);
    EXPECT_EQ(plugin.ReportLastSearch(buffer, sizeof buffer, nullptr), kInvalidParameter);
    EXPECT_EQ(needed, 12345u);  // nothing written before the checks pass
}

TEST_F(SearchReportBuffer, SaysWhereTheQueryWentAndWhatCameBack) {
    ASSERT_EQ(plugin.Discover(kSearchLoopback), 0u);
    ASSERT_EQ(adapter.queries(), 1);
    const std::vector<std::string> texts = stringsOf(reportOf(plugin));
    ASSERT_EQ(texts.size(), 2u);
    struct ElementCase {
        std::size_t text;
        const char* name;
        const char* value;
    };
    const ElementCase cases[] = {
        {0, "KIND", "search"},   {0, "RESULT", "0"},       {0, "TIMEOUT", "300"},     {0, "PASSES", "1"},
        {0, "QUERIES", "1"},     {0, "FAILEDSENDS", "0"},  {0, "ENTRIES", "1"},       {1, "KIND", "host"},
        {1, "TARGET", "127.0.0.1"}, {1, "NETMASK", "255.255.255.255"}, {1, "QUERIES", "1"}, {1, "REPLIES", "1"},
        {1, "RECORDS", "2"},     {1, "DISPLACED", "0"},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valueOf(texts[c.text], c.name), c.value) << texts[c.text];
    }
    // The service's own exports are as they were: the records are still there.
    char records[1024];
    std::uint32_t needed = 0;
    EXPECT_EQ(plugin.Enumerate(records, sizeof records, &needed, ""), 0u);
    EXPECT_GT(needed, 0u);
}

TEST_F(SearchReportBuffer, ARefusedSweepLeavesAReportOfNoPass) {
    ASSERT_EQ(plugin.Discover(kSearchLoopback), 0u);
    EXPECT_EQ(plugin.Discover("<SWEEP>10.0.0.0/7</SWEEP>"), kInvalidParameter);
    const std::vector<std::string> texts = stringsOf(reportOf(plugin));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(valueOf(texts[0], "RESULT"), "87");
    EXPECT_EQ(valueOf(texts[0], "PASSES"), "0");
}

}  // namespace
