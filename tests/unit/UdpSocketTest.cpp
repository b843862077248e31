#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "net/WinSockException.h"
#include "os/ProcAddress.h"
#include "settings/IpLibrary.h"
#include "support/ReplacedIpEntry.h"

// Every datagram of these tests goes to 127.0.0.1 only.

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kMessageSize = 10040;   // WSAEMSGSIZE
constexpr std::uint32_t kAddressInUse = 10048;  // WSAEADDRINUSE
constexpr std::uint32_t kWouldBlock = 10035;    // WSAEWOULDBLOCK

// A generous bound against a hang, not a speed goal.
constexpr auto kHangBound = std::chrono::seconds(30);

// Byte i is i * 7 + 1 modulo 256: 1, 8, 15 and so on, with index 37 giving 260 - 256 = 4. As 7 is
// odd, the sequence repeats only after 256 bytes, so data shifted by less than that does not
// match.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// Copies what is still unread, from data() on for remaining() bytes, and leaves the buffer as it
// was.
std::vector<std::uint8_t> contentOf(const ByteBuffer& buffer) {
    return std::vector<std::uint8_t>(buffer.data(), buffer.data() + buffer.remaining());
}

// A socket bound to an unused loopback port.
struct BoundSocket {
    BoundSocket() {
        // Port 0 lets the system choose a free port, which is known only after the bind and is
        // therefore read back.
        socket.bind(SocketAddress(kLoopback, 0));
        port = socket.getLocalPort();
    }
    SocketAddress address() const { return SocketAddress(kLoopback, port); }
    UdpSocket socket;
    std::uint16_t port = 0;
};

// Code of the WinSockException that `action` raises; 0 when it raises nothing.
std::uint32_t raisedCode(const std::function<void()>& action) {
    // Catches WinSockException alone. An exception of another type passes through and fails the
    // test, instead of being taken for a code.
    try {
        action();
    } catch (const WinSockException& error) {
        EXPECT_EQ(error.getMessage(), "Socket");
        return error.getCode();
    }
    return 0;
}

// The socket option as the system holds it, read by the test itself.
DWORD optionValue(const UdpSocket& socket, int option) {
    using GetSockOpt = int(WSAAPI*)(SOCKET, int, int, char*, int*);
    // GetModuleHandleA finds only a library already loaded into the process, so this works once a
    // socket has been created.
    const auto getsockopt = getProcAddressAs<GetSockOpt>(::GetModuleHandleA("ws2_32.dll"), "getsockopt");
    // A value no test expects, so an option that was never written shows up.
    DWORD value = 0xDEADBEEF;
    int length = sizeof value;
    EXPECT_EQ(getsockopt(socket.getHandle(), SOL_SOCKET, option, reinterpret_cast<char*>(&value), &length), 0);
    return value;
}

TEST(UdpSocket, BindsToTheGivenLoopbackAddress) {
    BoundSocket bound;
    EXPECT_NE(bound.port, 0);
    EXPECT_EQ(bound.socket.getLocalAddress(), kLoopback);
    EXPECT_EQ(bound.socket.getLocalPort(), bound.port);
}

TEST(UdpSocket, DatagramsUpToTheReceiveSizeArriveWhole) {
    BoundSocket receiver;
    BoundSocket sender;
    // Runs from the empty datagram to 8192 bytes, the largest that receiveFrom takes whole.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{8191},
                                   std::size_t{8192}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> sent = pattern(size);
        ByteBuffer outgoing(sent.data(), static_cast<std::uint32_t>(sent.size()));
        // Plants stale codes, so the checks after sendTo prove that it overwrites both, even when
        // it sends 0 bytes.
        outgoing.setErrorCode(10054);
        outgoing.setAuxCode(0xFFFFFFFF);
        sender.socket.sendTo(receiver.address(), outgoing);
        EXPECT_EQ(outgoing.getAuxCode(), size);  // the bytes sent; 0 for an empty datagram
        EXPECT_EQ(outgoing.getErrorCode(), 0u);

        SocketAddress from;
        const std::unique_ptr<ByteBuffer> received = receiver.socket.receiveFrom(from);
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(contentOf(*received), sent);
        EXPECT_EQ(received->getErrorCode(), 0u);
        EXPECT_EQ(received->getAuxCode(), 0u);
        EXPECT_EQ(from.address(), kLoopback);
        EXPECT_EQ(from.port(), sender.port);
    }
}

TEST(UdpSocket, ALongerDatagramRaisesTheMessageSizeErrorAndTheNextOneArrives) {
    BoundSocket receiver;
    BoundSocket sender;
    for (const std::size_t size : {std::size_t{8193}, std::size_t{20000}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> oversized = pattern(size);
        ByteBuffer outgoing(oversized.data(), static_cast<std::uint32_t>(oversized.size()));
        sender.socket.sendTo(receiver.address(), outgoing);
        EXPECT_EQ(outgoing.getAuxCode(), size);
        SocketAddress from;
        // The send succeeded in full, so the limit lies with the receiver: 8193 bytes is one more
        // than it takes. The system discards the rest of the datagram, and the next receive
        // therefore starts at the following one.
        EXPECT_EQ(raisedCode([&] { receiver.socket.receiveFrom(from); }), kMessageSize);

        // The failure concerned that datagram alone: the socket goes on receiving.
        ByteBuffer next(std::string("next"));
        sender.socket.sendTo(receiver.address(), next);
        const std::unique_ptr<ByteBuffer> received = receiver.socket.receiveFrom(from);
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(contentOf(*received), contentOf(ByteBuffer(std::string("next"))));
    }
}

TEST(UdpSocket, ConnectedSendAndReceiveTakeUpTo4096Bytes) {
    BoundSocket receiver;
    BoundSocket sender;
    sender.socket.connect(receiver.address());
    const std::vector<std::uint8_t> sent = pattern(4096);
    ByteBuffer outgoing(sent.data(), static_cast<std::uint32_t>(sent.size()));
    sender.socket.send(outgoing);
    EXPECT_EQ(outgoing.getAuxCode(), 4096u);
    const std::unique_ptr<ByteBuffer> received = receiver.socket.receive();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(contentOf(*received), sent);

    const std::vector<std::uint8_t> longer = pattern(4097);
    ByteBuffer tooLong(longer.data(), static_cast<std::uint32_t>(longer.size()));
    // Sending 4097 bytes must raise nothing; only the receive on the other side, which has room
    // for 4096, reports the error.
    sender.socket.send(tooLong);
    EXPECT_EQ(raisedCode([&] { receiver.socket.receive(); }), kMessageSize);
}

TEST(UdpSocket, CloseFromAnotherThreadEndsAWaitingReceiveQuietly) {
    BoundSocket receiver;
    std::atomic<bool> entered(false);
    std::promise<bool> outcome;  // true: no buffer and no error
    std::future<bool> done = outcome.get_future();
    std::thread waiting([&] {
        try {
            SocketAddress from;
            // Set just before the call, so it proves only that the thread is about to block. The
            // timed wait further down covers the remaining gap.
            entered = true;
            const std::unique_ptr<ByteBuffer> received = receiver.socket.receiveFrom(from);
            outcome.set_value(received == nullptr);
        } catch (...) {
            // Ends the wait with a failed outcome rather than letting an exception leave the
            // thread, which would terminate the process.
            outcome.set_value(false);
        }
    });
    while (!entered.load()) std::this_thread::yield();
    // Gives the thread time to block; nothing is sent, so it must still be waiting.
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    receiver.socket.close();
    if (done.wait_for(kHangBound) != std::future_status::ready) {
        // Joining would wait for as long as the receive hangs, and destroying a joinable
        // std::thread terminates the process.
        waiting.detach();
        FAIL() << "close() did not release the waiting receive";
    }
    waiting.join();
    EXPECT_TRUE(done.get()) << "the receive returned a buffer or raised";
    EXPECT_EQ(receiver.socket.getHandle(), INVALID_SOCKET);
}

TEST(UdpSocket, ASecondCloseLeavesAReusedHandleAlone) {
    BoundSocket receiver;
    auto closing = std::make_unique<UdpSocket>();
    // Kept only to tell in the trace whether the system reused the value; the checks hold in both
    // cases.
    const SOCKET oldHandle = closing->getHandle();
    closing->close();
    EXPECT_EQ(closing->getHandle(), INVALID_SOCKET);

    // The system may give the freed handle value to the next socket.
    BoundSocket successor;
    // If the object still held the old value, this would close the successor whenever the handle
    // was reused. The datagram sent afterwards shows that the successor is still open.
    closing->close();
    closing.reset();  // destroying a closed socket closes nothing either
    SCOPED_TRACE(successor.socket.getHandle() == oldHandle ? "handle reused" : "handle not reused");

    ByteBuffer outgoing(std::string("still open"));
    successor.socket.sendTo(receiver.address(), outgoing);
    SocketAddress from;
    const std::unique_ptr<ByteBuffer> received = receiver.socket.receiveFrom(from);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(from.port(), successor.port);
}

TEST(UdpSocket, FailuresRaiseTheCallsCodeWhileOpenAndNothingOnceClosed) {
    // Stays alive for the whole test, so that its port remains occupied for the bind case.
    BoundSocket taken;
    struct Case {
        const char* name;
        std::function<void(UdpSocket&)> action;
        std::uint32_t openCode;  // the code the call raises on an open socket
    };
    const std::uint16_t takenPort = taken.port;
    const Case cases[] = {
        {"bind to a port in use", [&](UdpSocket& s) { s.bind(SocketAddress(kLoopback, takenPort)); }, kAddressInUse},
        {"non-blocking receive with nothing queued",
         [](UdpSocket& s) {
             // The bind comes first because Winsock answers a receive on an unbound socket with
             // WSAEINVAL, not with WSAEWOULDBLOCK.
             s.bind(SocketAddress(kLoopback, 0));
             s.setNonBlocking(true);
             SocketAddress from;
             s.receiveFrom(from);
         },
         kWouldBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UdpSocket open;
        EXPECT_EQ(raisedCode([&] { c.action(open); }), c.openCode);
        UdpSocket closed;
        // The same action now runs on a closed socket, where its failure must stay silent: 0 from
        // raisedCode means that nothing was raised.
        closed.close();
        EXPECT_EQ(raisedCode([&] { c.action(closed); }), 0u);
    }

    // Every operation on a closed socket fails in the system and raises nothing.
    UdpSocket closed;
    closed.close();
    const SocketAddress target(kLoopback, takenPort);
    ByteBuffer outgoing(std::string("x"));
    SocketAddress from;
    EXPECT_EQ(raisedCode([&] { closed.sendTo(target, outgoing); }), 0u);
    EXPECT_EQ(raisedCode([&] { closed.send(outgoing); }), 0u);
    EXPECT_EQ(raisedCode([&] { closed.connect(target); }), 0u);
    EXPECT_EQ(raisedCode([&] { closed.listen(1); }), 0u);
    EXPECT_EQ(raisedCode([&] { closed.setBroadcast(true); }), 0u);
    EXPECT_EQ(raisedCode([&] { closed.setSendTimeout(100); }), 0u);
    EXPECT_EQ(raisedCode([&] { closed.shutdown(SD_BOTH); }), 0u);
    // The inner check covers the result and the outer one the silence: a closed socket gives a
    // null buffer without an exception.
    EXPECT_EQ(raisedCode([&] { EXPECT_EQ(closed.receiveFrom(from), nullptr); }), 0u);
    EXPECT_EQ(raisedCode([&] { EXPECT_EQ(closed.receive(), nullptr); }), 0u);
    EXPECT_EQ(raisedCode([&] { EXPECT_EQ(closed.getLocalPort(), 0); }), 0u);
}

TEST(UdpSocket, AFailedCallRaisesItsCodeWhileOpenAndReturnsItOnceClosed) {
    const struct {
        const char* why;
        bool closed;
        int lastError;
        std::uint32_t raised;    // 0: nothing raised
        std::uint32_t returned;  // when nothing is raised
    } cases[] = {
        {"open: the thread's last socket error is raised", false, 10054, 10054, 0},
        {"open, another code", false, 10035, 10035, 0},
        {"closed: the close's failure is returned, not raised", true, 10022, 0, 10022},
        {"closed, the code of a closed handle", true, 10038, 0, 10038},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        UdpSocket socket;
        if (c.closed) socket.close();
        std::uint32_t returned = 0;
        const std::uint32_t raised = raisedCode([&] {
            setLastSocketError(c.lastError);
            returned = socket.throwLastErrorUnlessClosed();
        });
        EXPECT_EQ(raised, c.raised);
        if (c.raised == 0) {
            EXPECT_EQ(returned, c.returned);
        }
    }
}

TEST(UdpSocket, ASendOnAClosedSocketRecordsThatNothingWasSent) {
    constexpr std::uint32_t kNotASocket = 10038;  // WSAENOTSOCK: the handle is gone
    BoundSocket receiver;
    const struct {
        const char* why;
        std::function<void(UdpSocket&, ByteBuffer&)> send;
    } cases[] = {
        {"sendTo", [&](UdpSocket& s, ByteBuffer& b) { s.sendTo(receiver.address(), b); }},
        {"send", [](UdpSocket& s, ByteBuffer& b) { s.send(b); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        UdpSocket closed;
        closed.close();
        ByteBuffer outgoing(std::string("x"));
        outgoing.setAuxCode(77);
        EXPECT_EQ(raisedCode([&] { c.send(closed, outgoing); }), 0u);
        EXPECT_EQ(outgoing.getAuxCode(), 0u) << "no byte left";
        EXPECT_EQ(outgoing.getErrorCode(), kNotASocket);
    }
}

TEST(UdpSocket, OptionsReachTheSystem) {
    UdpSocket socket;
    struct Case {
        const char* name;
        std::function<void()> set;
        int option;
        DWORD expected;
    };
    // The rows share one socket and run in order. Each row expecting 0 follows one that set the
    // option, so it proves a reset and not just the system's default.
    const Case cases[] = {
        {"broadcast on", [&] { socket.setBroadcast(true); }, SO_BROADCAST, 1},
        {"broadcast off", [&] { socket.setBroadcast(false); }, SO_BROADCAST, 0},
        {"send time-out", [&] { socket.setSendTimeout(1234); }, SO_SNDTIMEO, 1234},
        {"no send time-out", [&] { socket.setSendTimeout(0); }, SO_SNDTIMEO, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_EQ(optionValue(socket, c.option), c.expected);
    }
}

// What the socket is known by to the system's handle table.
bool isInheritable(SOCKET socket) {
    DWORD flags = 0;
    EXPECT_TRUE(::GetHandleInformation(reinterpret_cast<HANDLE>(socket), &flags)) << ::GetLastError();
    return (flags & HANDLE_FLAG_INHERIT) != 0;
}

// A datagram to itself on loopback comes back: the socket works.
void expectWorks(UdpSocket& socket) {
    // The socket must be bound before it can send to itself, as the target is its own port chosen
    // by the system.
    socket.bind(SocketAddress(kLoopback, 0));
    ByteBuffer outgoing(std::string("self"));
    socket.sendTo(SocketAddress(kLoopback, socket.getLocalPort()), outgoing);
    SocketAddress from;
    const std::unique_ptr<ByteBuffer> received = socket.receiveFrom(from);
    ASSERT_NE(received, nullptr);
    // The four bytes of "self".
    EXPECT_EQ(received->remaining(), 4u);
}

using WSASocketWFunction = decltype(IpLibrary::WSASocketW);
using SocketFunction = decltype(IpLibrary::socket);
using WSAIoctlFunction = decltype(IpLibrary::WSAIoctl);

constexpr int kInvalidArgument = 10022;  // WSAEINVAL: what systems without the flag answer
constexpr int kTooManySockets = 10024;   // WSAEMFILE
constexpr int kNoBuffers = 10055;        // WSAENOBUFS

// Creation through the table, as a system would answer it. 0 in a code: pass the call through.
struct Creation {
    // The table's own functions, saved by the fixture so that a call not told to fail still
    // creates a real socket. All members are static because a plain function pointer carries no
    // object.
    static inline WSASocketWFunction systemWSASocketW = nullptr;
    static inline SocketFunction systemSocket = nullptr;
    static inline int wsaSocketCode = 0;      // every WSASocketW call fails with it
    static inline bool refuseTheFlag = false;  // WSASocketW fails with WSAEINVAL when asked for the flag
    static inline int socketCode = 0;          // every socket call fails with it
    static inline std::vector<DWORD> flagsAsked;
    static inline int socketCalls = 0;

    static SOCKET WSAAPI wsaSocketW(int family, int type, int protocol, LPWSAPROTOCOL_INFOW info, GROUP group,
                                    DWORD flags) {
        // Recorded before the answer is chosen, so refused calls are listed too.
        flagsAsked.push_back(flags);
        // The condition covers both tests joined by &&. With refuseTheFlag set, a call with the
        // flag gets 10022, while one without it falls back to wsaSocketCode, where 0 lets it
        // through.
        const int code = refuseTheFlag && (flags & WSA_FLAG_NO_HANDLE_INHERIT) != 0 ? kInvalidArgument : wsaSocketCode;
        if (code != 0) {
            setLastSocketError(code);
            return INVALID_SOCKET;
        }
        return systemWSASocketW(family, type, protocol, info, group, flags);
    }
    static SOCKET WSAAPI socket(int family, int type, int protocol) {
        ++socketCalls;
        if (socketCode != 0) {
            // A failing Winsock call leaves its code as the last socket error, so the replacement
            // has to do the same for the caller to find it.
            setLastSocketError(socketCode);
            return INVALID_SOCKET;
        }
        return systemSocket(family, type, protocol);
    }
};

class UdpSocketCreation : public ::testing::Test {
protected:
    UdpSocketCreation()
        : replacedWSASocketW(&IpLibrary::WSASocketW, &Creation::wsaSocketW),
          replacedSocket(&IpLibrary::socket, &Creation::socket) {
        // Read in the constructor's body, when both replacements are in place. The lines below
        // reset the static settings, which would otherwise carry over from the test before.
        Creation::systemWSASocketW = replacedWSASocketW.previous();
        Creation::systemSocket = replacedSocket.previous();
        Creation::wsaSocketCode = 0;
        Creation::refuseTheFlag = false;
        Creation::socketCode = 0;
        Creation::flagsAsked.clear();
        Creation::socketCalls = 0;
    }

    ReplacedIpEntry<WSASocketWFunction> replacedWSASocketW;
    ReplacedIpEntry<SocketFunction> replacedSocket;
};

// A child process that the host starts with inheritance (as a service may, during a pass) must
// not keep the pass's socket and with it its port.
TEST_F(UdpSocketCreation, ChildProcessesDoNotInheritTheSocket) {
    const struct {
        const char* system;
        bool refuseTheFlag;
        int socketCalls;  // the fallback to socket() and SetHandleInformation
    } cases[] = {
        {"knows WSA_FLAG_NO_HANDLE_INHERIT", false, 0},
        {"refuses the flag with WSAEINVAL (before Windows 7 SP1)", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        Creation::refuseTheFlag = c.refuseTheFlag;
        // The fixture clears these once per test, but each row counts its own calls.
        Creation::flagsAsked.clear();
        Creation::socketCalls = 0;
        UdpSocket socket;
        // The attributes of socket() (overlapped), without inheritance.
        EXPECT_EQ(Creation::flagsAsked, std::vector<DWORD>{WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT});
        // The record of flags checked above holds a single entry, so a refused flag leads straight
        // to socket() and not to a second WSASocketW call.
        EXPECT_EQ(Creation::socketCalls, c.socketCalls);
        // In the second row the handle comes from socket(), which makes inheritable handles by
        // default, so the inheritance must have been switched off afterwards.
        EXPECT_FALSE(isInheritable(socket.getHandle()));
        expectWorks(socket);
    }
}

TEST_F(UdpSocketCreation, AFailureOtherThanTheRefusedFlagRaisesTheCodeOfTheFailedCall) {
    // Only WSAEINVAL leads to the fallback. Code 10024 is raised at once with no call of socket();
    // after 10022, socket() is tried once and its own code, 10055, is raised instead of the first.
    const struct {
        const char* what;
        int wsaSocketCode;
        int socketCode;
        std::uint32_t raised;
        int socketCalls;
    } cases[] = {
        {"no socket left", kTooManySockets, 0, kTooManySockets, 0},  // no second try
        {"flag refused, then no buffers", kInvalidArgument, kNoBuffers, kNoBuffers, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Creation::wsaSocketCode = c.wsaSocketCode;
        Creation::socketCode = c.socketCode;
        Creation::socketCalls = 0;
        // The socket is constructed inside the lambda, so that raisedCode catches what the
        // constructor raises.
        EXPECT_EQ(raisedCode([] { UdpSocket socket; }), c.raised);
        EXPECT_EQ(Creation::socketCalls, c.socketCalls);
    }
}

// WSAIoctl codes of the two ICMP reports, _WSAIOW(IOC_VENDOR, 12) and _WSAIOW(IOC_VENDOR, 15).
constexpr DWORD kUdpConnectionReset = 0x9800000C;  // SIO_UDP_CONNRESET
// Both codes are IOC_IN, 0x80000000, plus IOC_VENDOR, 0x18000000, plus the number: 12 gives
// 0x9800000C and 15 gives 0x9800000F.
constexpr DWORD kUdpNetReset = 0x9800000F;         // SIO_UDP_NETRESET

struct Ioctls {
    // One recorded ioctl. Equality covers the socket, the code and the input bytes, so the test
    // can compare whole lists, and PrintTo makes a mismatch readable.
    struct Call {
        SOCKET socket;
        DWORD code;
        std::vector<std::uint8_t> input;
        bool operator==(const Call& other) const {
            return socket == other.socket && code == other.code && input == other.input;
        }
        friend void PrintTo(const Call& call, std::ostream* out) {
            *out << "{socket " << call.socket << ", code 0x" << std::hex << call.code << std::dec << ", "
                 << call.input.size() << " input bytes}";
        }
    };
    static inline WSAIoctlFunction systemWSAIoctl = nullptr;
    static inline std::vector<Call> calls;
    static inline int failWith = 0;  // 0: pass through

    static int WSAAPI wsaIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                               LPDWORD returned, LPWSAOVERLAPPED overlapped,
                               LPWSAOVERLAPPED_COMPLETION_ROUTINE completion) {
        // The input is copied, as the caller's memory need not outlive the call. A null input is
        // recorded as an empty vector.
        const auto* bytes = static_cast<const std::uint8_t*>(in);
        calls.push_back(
            {s, code, bytes ? std::vector<std::uint8_t>(bytes, bytes + inSize) : std::vector<std::uint8_t>()});
        // Comes after the recording, so a refused ioctl counts as asked for.
        if (failWith != 0) {
            setLastSocketError(failWith);
            return SOCKET_ERROR;
        }
        return systemWSAIoctl(s, code, in, inSize, out, outSize, returned, overlapped, completion);
    }
};

// On Windows an ICMP port-unreachable (WSAECONNRESET) or TTL-exceeded (WSAENETRESET) that a
// datagram draws makes the socket's next receive fail; every socket turns both reports off.
TEST(UdpSocket, EveryNewSocketTurnsOffBothIcmpReports) {
    // Must be in place before the first socket is constructed, since the ioctls are issued during
    // construction.
    ReplacedIpEntry<WSAIoctlFunction> ioctl(&IpLibrary::WSAIoctl, &Ioctls::wsaIoctl);
    Ioctls::systemWSAIoctl = ioctl.previous();
    // BOOL is four bytes wide, so each ioctl must pass four zero bytes.
    const std::vector<std::uint8_t> off(sizeof(BOOL), 0);  // BOOL FALSE
    const struct {
        const char* system;
        int failWith;
    } cases[] = {
        {"accepts the ioctls", 0},
        {"refuses them (WSAEOPNOTSUPP): the socket still works", 10045},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        Ioctls::calls.clear();
        Ioctls::failWith = c.failWith;
        std::unique_ptr<UdpSocket> socket;
        // In the second row both ioctls fail with 10045, and the constructor must not pass that on
        // as an exception.
        ASSERT_NO_THROW(socket = std::make_unique<UdpSocket>());
        // Later calls go through to the system again; only those made during construction were to
        // fail.
        Ioctls::failWith = 0;
        const SOCKET handle = socket->getHandle();
        // Compares the order as well: the connection reset report first, then the net reset
        // report, both on the new handle and with no further ioctl.
        EXPECT_EQ(Ioctls::calls,
                  (std::vector<Ioctls::Call>{{handle, kUdpConnectionReset, off}, {handle, kUdpNetReset, off}}));
        expectWorks(*socket);
    }
}

}  // namespace
