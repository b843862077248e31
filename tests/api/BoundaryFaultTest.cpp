#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/AllocationFaults.h"
#include "entry/ExportGuard.h"
#include "entry/Exports.h"
#include "entry/Singletons.h"
#include "host/LoopbackAdapter.h"
#include "net/Win32Exception.h"
#include "os/CriticalSection.h"
#include "os/CriticalSectionLock.h"
#include "vectors/LoopbackRecords.h"
#include "vectors/ReplyVectors.inc"

namespace {

// One pass, by unicast, to 127.0.0.1:5353, as short as the time-out allows.
constexpr const char* kSearchLoopbackBriefly =
    "<LocalSubnets>0</LocalSubnets><RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets><TIMEOUT>1</TIMEOUT>";
constexpr const char* kSearchLoopback =
    "<LocalSubnets>0</LocalSubnets><RemoteSubnets>127.0.0.1:255.255.255.255;</RemoteSubnets><TIMEOUT>1000</TIMEOUT>";
constexpr std::uint32_t kNotEnoughMemory = 8;
constexpr std::uint32_t kInternalError = 1359;
constexpr std::uint32_t kDeviceNotConnected = 1167;
// Far more allocations than one call makes: the sweeps below end long before.
constexpr std::uint32_t kMostAllocations = 20000;

const std::vector<std::string> kBothPorts = {loopbackrecords::kPort1, loopbackrecords::kPort2};

LoopbackAdapter::Datagram answer() {
    return LoopbackAdapter::Datagram(std::begin(replyvectors::kHostConfigFullName),
                                     std::end(replyvectors::kHostConfigFullName));
}

// The records that Enumerate gives now, or a single "error N" entry when it fails.
std::vector<std::string> enumerated() {
    std::vector<char> buffer(4096, 'x');
    std::uint32_t needed = 0;
    const std::uint32_t result = Enumerate(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &needed, "");
    if (result != 0) return {"error " + std::to_string(result)};
    std::vector<std::string> records;
    for (std::uint32_t at = 0; at < needed; at += static_cast<std::uint32_t>(records.back().size()) + 1) {
        records.emplace_back(buffer.data() + at);
    }
    return records;
}

// The exports called in this process while chosen allocations fail. The module object exists
// before any fault is armed; the faults hit the calls themselves.
class BoundaryFaults : public ::testing::Test {
protected:
    void SetUp() override {
        allocationFaults::disarm();
        ASSERT_EQ(Initialize(), 0u);
        ASSERT_TRUE(adapter.bound()) << "127.0.0.1:5353 is taken";
    }
    void TearDown() override {
        allocationFaults::disarm();
        Uninitialize();
    }

    // A later Discover and Enumerate find what the adapter on loopback reports.
    void expectDiscoverAndEnumerateWork() {
        const int before = adapter.queries();
        EXPECT_EQ(Discover(kSearchLoopback), 0u);
        EXPECT_EQ(adapter.queries(), before + 1);
        EXPECT_EQ(enumerated(), kBothPorts);
        EXPECT_EQ(apiLock().depth(), 0u);
    }

    LoopbackAdapter adapter{{answer()}};
};

TEST_F(BoundaryFaults, EveryAllocationOfDiscoverOrConfigureThatFailsGives8AndTheNextCallsWork) {
    struct SweptCall {
        const char* what;
        std::uint32_t (*call)();
        std::uint32_t result;  // when no allocation fails
    };
    const SweptCall calls[] = {
        {"Discover", [] { return Discover(kSearchLoopbackBriefly); }, 0},
        // A DHCP change for an adapter that the search of 127.0.0.1 does not find: it ends
        // after that search, before anything is sent to an adapter.
        {"Configure",
         [] {
             return Configure("<MACUAA>000400ffffff</MACUAA><ADAPTERPORT>1</ADAPTERPORT><IPNETMASK>255.255.255.255"
                              "</IPNETMASK><BROADCASTADDRESS>127.0.0.1</BROADCASTADDRESS>",
                              "<IPADDRSOURCE>1</IPADDRSOURCE>");
         },
         kDeviceNotConnected},
    };
    ASSERT_EQ(Discover(kSearchLoopbackBriefly), 0u);  // every later search as short as can be
    for (const SweptCall& swept : calls) {
        SCOPED_TRACE(swept.what);
        std::uint32_t failedCalls = 0;
        bool completed = false;
        for (std::uint32_t failing = 1; failing < kMostAllocations && !completed; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing));
            allocationFaults::failOnThisThread(failing);
            const std::uint32_t result = swept.call();
            const std::uint32_t failed = allocationFaults::disarm();
            completed = failed == 0;
            EXPECT_EQ(result, completed ? swept.result : kNotEnoughMemory);
            EXPECT_EQ(apiLock().depth(), 0u);
            if (!completed) ++failedCalls;
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_TRUE(completed);
        EXPECT_GT(failedCalls, 0u);
    }
    expectDiscoverAndEnumerateWork();
}

// Out of memory for good from some allocation of Discover on: whatever allocation that is, the
// pass's chain and its agent close in their destructors (also while the bad_alloc unwinds them),
// Discover gives 8 and the process goes on.
TEST_F(BoundaryFaults, DiscoverOutOfMemoryFromAnyAllocationOnGives8AndClosesItsPass) {
    ASSERT_EQ(Discover(kSearchLoopbackBriefly), 0u);
    std::uint32_t failedCalls = 0;
    bool completed = false;
    for (std::uint32_t failing = 1; failing < kMostAllocations && !completed; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing));
        allocationFaults::failFromOnThisThread(failing);
        const std::uint32_t result = Discover(kSearchLoopbackBriefly);
        const std::uint32_t failed = allocationFaults::disarm();
        completed = failed == 0;
        EXPECT_EQ(result, completed ? 0u : kNotEnoughMemory);
        EXPECT_EQ(apiLock().depth(), 0u);
        if (!completed) ++failedCalls;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failedCalls, 0u);
    // A search of a whole second first: the adapter has counted the sweep's last query when it ends.
    EXPECT_EQ(Discover(kSearchLoopback), 0u);
    expectDiscoverAndEnumerateWork();
}

// Singletons that an Initialize made before its failure stay, as ones made on first use do; the
// next Initialize makes the rest.
TEST_F(BoundaryFaults, EveryAllocationOfInitializeThatFailsGives8AndTheNextInitializeWorks) {
    std::uint32_t failedCalls = 0;
    bool completed = false;
    for (std::uint32_t failing = 1; failing < kMostAllocations && !completed; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing));
        ASSERT_EQ(Uninitialize(), 0u);
        allocationFaults::failOnThisThread(failing);
        const std::uint32_t result = Initialize();
        const std::uint32_t failed = allocationFaults::disarm();
        completed = failed == 0;
        EXPECT_EQ(result, completed ? 0u : kNotEnoughMemory);
        if (!completed) ++failedCalls;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failedCalls, 0u);
    ASSERT_EQ(Initialize(), 0u);
    expectDiscoverAndEnumerateWork();
}

TEST_F(BoundaryFaults, EveryAllocationOfEnumerateThatFailsGives8WithNothingWritten) {
    expectDiscoverAndEnumerateWork();
    std::uint32_t failedCalls = 0;
    bool completed = false;
    for (std::uint32_t failing = 1; failing < kMostAllocations && !completed; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing));
        std::string buffer(4096, 'x');
        std::uint32_t needed = 0xFFFFFFFF;
        allocationFaults::failOnThisThread(failing);
        const std::uint32_t result = Enumerate(&buffer[0], static_cast<std::uint32_t>(buffer.size()), &needed, "");
        const std::uint32_t failed = allocationFaults::disarm();
        completed = failed == 0;
        if (completed) {
            EXPECT_EQ(result, 0u);
            EXPECT_EQ(buffer.substr(0, kBothPorts[0].size()), kBothPorts[0]);
        } else {
            ++failedCalls;
            EXPECT_EQ(result, kNotEnoughMemory);
            EXPECT_EQ(needed, 0u);
            EXPECT_EQ(buffer, std::string(4096, 'x'));
        }
        EXPECT_EQ(apiLock().depth(), 0u);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failedCalls, 0u);
    EXPECT_EQ(enumerated(), kBothPorts);  // the stored records are intact
    expectDiscoverAndEnumerateWork();
}

// The receiving thread's first allocation is the buffer of the answer. It fails; that ends the
// pass's receive as a socket error would, and the answer is lost.
TEST_F(BoundaryFaults, AnAllocationThatFailsOnTheReceivingThreadEndsItsReceiveAndTheProcessGoesOn) {
    const int before = adapter.queries();
    allocationFaults::failOnOtherThread({});
    EXPECT_EQ(Discover(kSearchLoopback), 0u);
    EXPECT_EQ(allocationFaults::disarm(), 1u);
    EXPECT_EQ(adapter.queries(), before + 1);
    EXPECT_EQ(enumerated(), std::vector<std::string>{});
    expectDiscoverAndEnumerateWork();
}

// After Uninitialize the engines are made anew by the next call that needs them; the first
// allocation of each call below is its engine's.
TEST_F(BoundaryFaults, AnEngineThatCannotBeMadeGives8AndTheNextCallMakesIt) {
    struct EngineCase {
        const char* what;
        std::uint32_t (*call)();
        std::uint32_t result;
    };
    static char buffer[64];
    static std::uint32_t needed = 0;
    const EngineCase cases[] = {
        {"Discover", [] { return Discover("<UNICAST>1</UNICAST>"); }, 0},
        {"Enumerate", [] { return Enumerate(buffer, sizeof buffer, &needed, ""); }, 0},
        {"Configure", [] { return Configure("", "<IPADDRESS>0.0.0.0</IPADDRESS>"); }, 487},
    };
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Initialize(), 0u);
        ASSERT_EQ(Uninitialize(), 0u);
        allocationFaults::failOnThisThread(1);
        const std::uint32_t result = c.call();
        const std::uint32_t failed = allocationFaults::disarm();
        EXPECT_EQ(result, kNotEnoughMemory);
        EXPECT_EQ(failed, 1u);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(apiLock().depth(), 0u);
    }
    ASSERT_EQ(Initialize(), 0u);
    expectDiscoverAndEnumerateWork();
}

TEST(ExportBoundary, TurnsEveryExceptionIntoACodeAndReleasesTheLock) {
    struct ThrownCase {
        const char* what;
        void (*raise)();
        std::uint32_t code;
    };
    const ThrownCase cases[] = {
        {"the plug-in's own", [] { throw Win32Exception("Test::raise()", 1117); }, 1117},
        {"out of memory", [] { throw std::bad_alloc(); }, kNotEnoughMemory},
        {"a standard error", [] { throw std::length_error("too long"); }, kInternalError},
        {"a value that is no exception class", [] { throw 42; }, kInternalError},
    };
    for (const ThrownCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t code = runGuarded([&]() -> std::uint32_t {
            CriticalSectionLock guard(apiLock());
            c.raise();
            return 0;
        });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(apiLock().depth(), 0u);
    }
}

}  // namespace
