#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/LoopbackAdapter.h"
#include "host/PluginLibrary.h"
#include "vectors/ReplyVectors.inc"

namespace {

constexpr std::uint32_t kDeviceNotConnected = 1167;
// One pass to 127.0.0.1:5353 that lasts 2.5 s.
constexpr const char* kLongSearch =
    "<LocalSubnets>0</LocalSubnets><RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets><TIMEOUT>2500</TIMEOUT>";
constexpr const char* kShortSearch =
    "<LocalSubnets>0</LocalSubnets><RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets><TIMEOUT>300</TIMEOUT>";
// Sets the time-out of every later search, the Configure's search for its adapter included, and
// searches nothing.
constexpr const char* kLongTimeout = "<TIMEOUT>2500</TIMEOUT>";
// A DHCP change for an adapter whose search goes to 127.0.0.1 only; no adapter answers there,
// so the Configure ends after that one search without sending a change.
constexpr const char* kLoopbackDevice =
    "<MACUAA>000400a112c3</MACUAA><ADAPTERPORT>1</ADAPTERPORT><IPADDRESS>127.0.0.1</IPADDRESS>"
    "<IPNETMASK>255.255.255.255</IPNETMASK><SUBNETADDRESS>127.0.0.1</SUBNETADDRESS>"
    "<BROADCASTADDRESS>127.0.0.1</BROADCASTADDRESS>";
constexpr const char* kDhcp = "<IPADDRSOURCE>1</IPADDRSOURCE>";
// Generous bound against a hang, not a measure.
constexpr int kHangBoundMs = 60000;

std::vector<std::string> records(PluginLibrary& plugin) {
    std::vector<char> buffer(4096);
    std::uint32_t needed = 0;
    if (plugin.Enumerate(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &needed, "") != 0) return {"error"};
    std::vector<std::string> found;
    for (std::uint32_t at = 0; at < needed; at += static_cast<std::uint32_t>(found.back().size()) + 1) {
        found.emplace_back(buffer.data() + at);
    }
    return found;
}

bool waitForQueries(const LoopbackAdapter& adapter, int count) {
    for (int waited = 0; waited < kHangBoundMs; waited += 10) {
        if (adapter.queries() >= count) return true;
        ::Sleep(10);
    }
    return false;
}

struct RunningCall {
    const char* what;
    const char* prepare;  // a Discover text run first, or null
    std::uint32_t (*call)(PluginLibrary&);
    std::uint32_t result;
    std::vector<LoopbackAdapter::Datagram> answers;
};

// The service stops while a call is still running: Uninitialize, on another thread, waits for
// that call to end with its own result, and the plug-in can be started again afterwards.
TEST(UninitializeDuringCalls, WaitsForTheRunningCallThenDestroysAndANewInitializeWorks) {
    const LoopbackAdapter::Datagram answer(std::begin(replyvectors::kHostConfigFullName),
                                           std::end(replyvectors::kHostConfigFullName));
    const RunningCall cases[] = {
        {"Discover", nullptr, [](PluginLibrary& plugin) { return plugin.Discover(kLongSearch); }, 0, {answer}},
        {"Configure", kLongTimeout, [](PluginLibrary& plugin) { return plugin.Configure(kLoopbackDevice, kDhcp); },
         kDeviceNotConnected, {}},
    };
    for (const RunningCall& c : cases) {
        SCOPED_TRACE(c.what);
        PluginLibrary plugin;
        ASSERT_TRUE(plugin.loaded());
        {
            LoopbackAdapter adapter(c.answers);
            ASSERT_TRUE(adapter.bound()) << "127.0.0.1:5353 is taken";
            ASSERT_EQ(plugin.Initialize(), 0u);
            if (c.prepare != nullptr) {
                ASSERT_EQ(plugin.Discover(c.prepare), 0u);
            }

            std::atomic<bool> returned{false};
            std::uint32_t result = 0xFFFFFFFF;
            std::thread running([&] {
                result = c.call(plugin);
                returned = true;
            });
            // The search has gone out: the call now waits out its time-out.
            EXPECT_TRUE(waitForQueries(adapter, 1));
            const std::uint32_t uninitialized = plugin.Uninitialize();
            const bool returnedFirst = returned.load();
            running.join();
            EXPECT_EQ(uninitialized, 0u);
            EXPECT_TRUE(returnedFirst) << "Uninitialize returned while the call was still running";
            EXPECT_EQ(result, c.result);
        }

        // A new start: empty at first, then a search finds the adapter on loopback.
        ASSERT_EQ(plugin.Initialize(), 0u);
        EXPECT_EQ(records(plugin), std::vector<std::string>{});
        LoopbackAdapter adapter({answer});
        ASSERT_TRUE(adapter.bound()) << "127.0.0.1:5353 is taken";
        EXPECT_EQ(plugin.Discover(kShortSearch), 0u);
        EXPECT_EQ(records(plugin).size(), 2u);
        ASSERT_EQ(plugin.Uninitialize(), 0u);
    }
}

}  // namespace
