#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "configure/Reachability.h"
#include "settings/IcmpLibrary.h"

namespace {

constexpr std::uint32_t kTarget = 0x0AE7013D;  // 10.231.1.61
constexpr std::uint32_t kRouter = 0x0AE701FE;  // 10.231.1.254

// The address as the echo API holds it: the four bytes in network order.
IPAddr wire(std::uint32_t address) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(address >> 24), static_cast<unsigned char>(address >> 16),
                                    static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address)};
    IPAddr value = 0;
    std::memcpy(&value, bytes, sizeof bytes);
    return value;
}

// What the stand-in echo API answers, and what it was asked.
struct Script {
    bool opens = true;
    DWORD replies = 1;      // the count IcmpSendEcho2 returns
    DWORD lastError = 0;    // set when it returns 0
    ULONG status = IP_SUCCESS;
    IPAddr from = 0;

    int opened = 0;
    int closed = 0;
    int sends = 0;
    HANDLE event = nullptr;
    FARPROC apc = nullptr;
    IPAddr destination = 0;
    WORD requestSize = 0;
    DWORD replySize = 0;
    DWORD timeout = 0;
};
Script script;
// Any distinct value will do: the stand-in only compares it.
HANDLE const kEchoHandle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x1234));

HANDLE WINAPI fakeCreate() {
    if (!script.opens) return INVALID_HANDLE_VALUE;
    ++script.opened;
    return kEchoHandle;
}

BOOL WINAPI fakeClose(HANDLE handle) {
    if (handle == kEchoHandle) ++script.closed;
    return TRUE;
}

DWORD WINAPI fakeSend(HANDLE handle, HANDLE event, FARPROC apc, PVOID, IPAddr destination, LPVOID, WORD requestSize,
                      PIP_OPTION_INFORMATION, LPVOID replyBuffer, DWORD replySize, DWORD timeout) {
    ++script.sends;
    EXPECT_EQ(handle, kEchoHandle);
    script.event = event;
    script.apc = apc;
    script.destination = destination;
    script.requestSize = requestSize;
    script.replySize = replySize;
    script.timeout = timeout;
    // The reply is written also when the call reports a failure: a stale or partial reply must
    // not count then.
    if (replySize >= sizeof(ICMP_ECHO_REPLY)) {
        ICMP_ECHO_REPLY reply = {};
        reply.Address = script.from;
        reply.Status = script.status;
        std::memcpy(replyBuffer, &reply, sizeof reply);
    }
    if (script.replies == 0) ::SetLastError(script.lastError);
    return script.replies;
}

// The echo API as the stand-in above.
class FakeIcmp : public IcmpLibrary {
public:
    FakeIcmp() {
        IcmpCreateFile = &fakeCreate;
        IcmpCloseHandle = &fakeClose;
        IcmpSendEcho2 = &fakeSend;
    }
};

TEST(Reachability, InUseOnlyForASuccessfulReplyFromTheAddressItself) {
    const struct {
        const char* why;
        DWORD replies;
        DWORD lastError;
        ULONG status;
        std::uint32_t from;
        bool inUse;
    } cases[] = {
        {"the address answers", 1, 0, IP_SUCCESS, kTarget, true},
        {"a router reports the host unreachable", 1, 0, IP_DEST_HOST_UNREACHABLE, kRouter, false},
        {"the local stack reports the host unreachable", 1, 0, IP_DEST_HOST_UNREACHABLE, kTarget, false},
        {"the network is unreachable", 1, 0, IP_DEST_NET_UNREACHABLE, kRouter, false},
        {"a success from another address", 1, 0, IP_SUCCESS, kRouter, false},
        {"time to live ran out on the way", 1, 0, IP_TTL_EXPIRED_TRANSIT, kRouter, false},
        // A failed call leaves no reply to read, whatever the buffer holds.
        {"no reply in time", 0, IP_REQ_TIMED_OUT, IP_SUCCESS, kTarget, false},
        {"no route: a general failure at once", 0, IP_GENERAL_FAILURE, IP_SUCCESS, kTarget, false},
        {"the call fails otherwise", 0, ERROR_ACCESS_DENIED, IP_SUCCESS, kTarget, false},
    };
    const FakeIcmp icmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        script = Script();
        script.replies = c.replies;
        script.lastError = c.lastError;
        script.status = c.status;
        script.from = wire(c.from);
        EXPECT_EQ(answersEcho(&icmp, PingSettings(), kTarget), c.inUse);
        EXPECT_EQ(script.sends, 1);
        EXPECT_EQ(script.opened, 1);
        EXPECT_EQ(script.closed, 1);
    }
}

TEST(Reachability, SendsOneSynchronousEchoToTheAddressWithinItsWait) {
    const FakeIcmp icmp;
    script = Script();
    script.from = wire(kTarget);
    PingSettings settings;
    EXPECT_LE(settings.waitMs, 3000u) << "the in-use test keeps within three seconds";
    settings.waitMs = 1234;
    EXPECT_TRUE(answersEcho(&icmp, settings, kTarget));
    EXPECT_EQ(script.destination, wire(kTarget));
    // Neither an event nor an APC routine: the call itself waits for the reply.
    EXPECT_EQ(script.event, nullptr);
    EXPECT_EQ(script.apc, nullptr);
    EXPECT_EQ(script.timeout, 1234u);
    // One reply, the echoed payload and an ICMP error message's 8 bytes must fit.
    EXPECT_GE(script.replySize, sizeof(ICMP_ECHO_REPLY) + script.requestSize + 8);
}

TEST(Reachability, FreeWhenTheEchoApiCannotBeHad) {
    script = Script();
    script.from = wire(kTarget);
    // No table: the library or one of its functions is missing.
    EXPECT_FALSE(answersEcho(nullptr, PingSettings(), kTarget));

    // The table is there, but no ICMP handle can be opened.
    const FakeIcmp icmp;
    script.opens = false;
    EXPECT_FALSE(answersEcho(&icmp, PingSettings(), kTarget));
    EXPECT_EQ(script.sends, 0);
    EXPECT_EQ(script.closed, 0) << "a handle that was never opened is not closed";
}

}  // namespace
