#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>

#include "entry/ExportGuard.h"
#include "entry/Exports.h"
#include "entry/Singletons.h"
#include "net/WinSockException.h"
#include "os/CriticalSectionLock.h"
#include "os/Event.h"
#include "os/Runnable.h"
#include "os/Thread.h"

namespace {

// Runs one call on a thread of its own and records when it has returned.
class CallRunner : public Runnable {
public:
    explicit CallRunner(std::function<std::uint32_t()> call) : call_(std::move(call)) {}
    std::uint32_t run() override {
        // Stored before the atomic flag, so whoever reads returned as true also sees the result.
        result = call_();
        returned = true;
        return 0;
    }
    std::atomic<bool> returned{false};
    std::uint32_t result = 0xFFFFFFFF;

private:
    std::function<std::uint32_t()> call_;
};

// Holds the API lock on another thread until released, as a long Discover would.
class LockHolder : public Runnable {
public:
    LockHolder() : held(true, false, std::string()), release(true, false, std::string()) {}
    std::uint32_t run() override {
        // The guard lives until run returns, so the lock stays held through the wait for release.
        CriticalSectionLock guard(apiLock());
        held.set();
        release.wait(INFINITE);
        return 0;
    }
    Event held;
    Event release;
};

struct LockedCall {
    const char* name;
    std::function<std::uint32_t()> call;
    std::uint32_t expected;
};

TEST(ApiLock, SerialisesTheFiveLockedExportsButNotResolveHostName) {
    static char buffer[64];
    static std::uint32_t needed = 0;
    const LockedCall lockedCalls[] = {
        // A text without LocalSubnets and RemoteSubnets searches nothing.
        {"Discover", [] { return Discover("<UNICAST>1</UNICAST>"); }, 0},
        {"Enumerate", [] { return Enumerate(buffer, sizeof buffer, &needed, ""); }, 0},
        // An invalid new address is refused before any search.
        {"Configure", [] { return Configure("", "<IPADDRESS>0.0.0.0</IPADDRESS>"); }, ERROR_INVALID_ADDRESS},
        {"RegisterRemoteSubnets", [] { return RegisterRemoteSubnets("<RemoteSubnets>10.0.0.0:255.0.0.0;</RemoteSubnets>"); },
         ERROR_MOD_NOT_FOUND},  // no client library that answers (see tests/standins)
        // The report of the Discover above is longer than the buffer.
        {"ReportLastSearch", [] { return ReportLastSearch(buffer, sizeof buffer, &needed); }, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const LockedCall& locked : lockedCalls) {
        SCOPED_TRACE(locked.name);
        LockHolder holder;
        Thread holderThread(&holder);
        holderThread.start();
        ASSERT_TRUE(holder.held.wait(10000));

        CallRunner caller(locked.call);
        Thread callerThread(&caller);
        callerThread.start();
        EXPECT_FALSE(callerThread.wait(300));  // blocked behind the holder
        EXPECT_FALSE(caller.returned);

        CallRunner resolver([] {
            static char out[16];
            std::uint32_t size = 0;
            return ResolveHostName("nowhere", out, sizeof out, &size);
        });
        Thread resolverThread(&resolver);
        resolverThread.start();
        EXPECT_TRUE(resolverThread.wait(10000));  // takes no lock

        holder.release.set();
        EXPECT_TRUE(callerThread.wait(10000));
        EXPECT_TRUE(caller.returned);
        EXPECT_EQ(caller.result, locked.expected);
    }
}

TEST(ApiLock, IsReleasedWhenAnExceptionReachesTheBoundary) {
    const std::uint32_t code = runGuarded([]() -> std::uint32_t {
        CriticalSectionLock guard(apiLock());
        throw WinSockException("Socket", 10055);
    });
    EXPECT_EQ(code, 10055u);
    // A critical section lets its owning thread enter again, so a lock left held would go
    // unnoticed on this thread; only another thread would block.
    CallRunner other([] {
        CriticalSectionLock guard(apiLock());
        return std::uint32_t{0};
    });
    Thread thread(&other);
    thread.start();
    EXPECT_TRUE(thread.wait(10000));
    EXPECT_EQ(apiLock().depth(), 0u);
}

}  // namespace
