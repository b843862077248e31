#include "configure/Reachability.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "discovery/LocalInterfaces.h"
#include "net/Exception.h"
#include "settings/IcmpLibrary.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
// The payload of the echo request: 32 bytes, as the system's ping sends.
constexpr WORD kRequestSize = 32;
// Room that the reply buffer needs beyond one reply and the echoed payload: 8 bytes for an ICMP
// error message, and an IO_STATUS_BLOCK (two pointer-sized fields) that the call may keep there.
constexpr std::size_t kReplySlack = 8 + 2 * sizeof(void*);

// The ICMP handle of one echo, closed through the table that opened it.
class EchoHandle {
public:
    explicit EchoHandle(const IcmpLibrary& icmp) : icmp_(icmp), handle_(icmp.IcmpCreateFile()) {}
    ~EchoHandle() {
        if (valid()) icmp_.IcmpCloseHandle(handle_);
    }
    EchoHandle(const EchoHandle&) = delete;
    EchoHandle& operator=(const EchoHandle&) = delete;

    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    const IcmpLibrary& icmp_;
    HANDLE handle_;
};

// The address as IPAddr holds it: the four bytes in network order, whatever the host's order.
IPAddr wireAddress(std::uint32_t address) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(address >> 24), static_cast<unsigned char>(address >> 16),
                                    static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address)};
    IPAddr wire = 0;
    static_assert(sizeof wire == sizeof bytes, "IPAddr holds four bytes");
    std::memcpy(&wire, bytes, sizeof bytes);
    return wire;
}

}  // namespace

bool answersEcho(const IcmpLibrary* icmp, const PingSettings& settings, std::uint32_t address) {
    if (icmp == nullptr) return false;
    const EchoHandle handle(*icmp);
    if (!handle.valid()) return false;

    char request[kRequestSize];
    for (WORD i = 0; i < kRequestSize; ++i) request[i] = static_cast<char>('a' + i % 23);
    // Whole replies, so that the buffer is aligned for them.
    const std::size_t replyBytes = sizeof(ICMP_ECHO_REPLY) + kRequestSize + kReplySlack;
    std::vector<ICMP_ECHO_REPLY> replies((replyBytes + sizeof(ICMP_ECHO_REPLY) - 1) / sizeof(ICMP_ECHO_REPLY));
    const DWORD replySize = static_cast<DWORD>(replies.size() * sizeof(ICMP_ECHO_REPLY));

    const IPAddr destination = wireAddress(address);
    // No reply (0) is a time-out, a missing route or another failure: nothing shows the address
    // in use. A reply that is not a success (a router's or the local stack's "unreachable"), or
    // that comes from another address, does not either.
    const DWORD count = icmp->IcmpSendEcho2(handle.get(), nullptr, nullptr, nullptr, destination, request, kRequestSize,
                                            nullptr, replies.data(), replySize, settings.waitMs);
    for (DWORD i = 0; i < count && i < replies.size(); ++i) {
        if (replies[i].Status == IP_SUCCESS && replies[i].Address == destination) return true;
    }
    return false;
}

bool isReachable(const PingSettings& settings, std::uint32_t address) {
    try {
        std::uint32_t firstLocal = 0;
        if (LocalInterfaces().getAddress(0, firstLocal) && firstLocal == kLoopback) return false;
    } catch (const Exception&) {
        // Without a first local address there is nothing to compare; the echo decides.
    }

    const IcmpLibrary* icmp = nullptr;
    try {
        icmp = IcmpLibrary::getInstance();
    } catch (const Exception&) {
        // Without the echo API nothing can show the address in use.
    }
    return answersEcho(icmp, settings, address);
}
