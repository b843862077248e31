/*
 * Checks the process-wide table of socket functions: it is made once even when threads race for
 * it, its entries are the exports of the same names in ws2_32.dll, and the socket library is
 * already started when it is handed out. The last test swaps an entry for a function of its own,
 * which is what other tests rely on to make socket calls fail, and checks that the old entry
 * returns.
 */
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "os/ProcAddress.h"
#include "settings/IpLibrary.h"
#include "support/ReplacedIpEntry.h"

namespace {

// Erases an entry's type, to compare it with a looked-up address.
template <class Function>
void (*untyped(Function entry))() {
    // Function pointers of different types cannot be compared directly; this common type is for
    // comparing, not for calling.
    return reinterpret_cast<void (*)()>(entry);
}

TEST(IpLibrary, ConcurrentFirstCallsShareOneTableAndOneStartup) {
    constexpr int kThreads = 8;
    // A starting gate: the threads report in through ready and spin until go is set, so that their
    // calls to getInstance fall as close together as possible.
    std::atomic<bool> go(false);
    std::atomic<int> ready(0);
    std::vector<const IpLibrary*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load()) std::this_thread::yield();
            // Each thread writes its own element of a vector that is never resized meanwhile, so
            // no lock is needed. The index is captured by value because the loop goes on changing
            // it.
            seen[i] = IpLibrary::getInstance();
        });
    }
    while (ready.load() < kThreads) std::this_thread::yield();
    go = true;
    // The joins come before seen is read, which makes the threads' writes visible here.
    for (std::thread& thread : threads) thread.join();

    ASSERT_NE(seen[0], nullptr);
    for (int i = 1; i < kThreads; ++i) EXPECT_EQ(seen[i], seen[0]) << "thread " << i;
    EXPECT_EQ(IpLibrary::getInstance(), seen[0]);
    // One startup for the whole process, however many threads asked at once.
    EXPECT_EQ(IpLibrary::startupCount(), 1u);
}

TEST(IpLibrary, EachEntryIsTheExportOfItsName) {
    const IpLibrary* ip = IpLibrary::getInstance();
    HMODULE library = ::GetModuleHandleA("ws2_32.dll");
    ASSERT_NE(library, nullptr) << "the table keeps the socket library loaded";
    struct Entry {
        const char* name;
        void (*address)();
    };
    // Name and entry stand side by side, so an entry filled from the wrong export, such as send
    // from sendto, fails under its own name.
    const Entry entries[] = {
        {"WSAStartup", untyped(ip->WSAStartup)},   {"WSACleanup", untyped(ip->WSACleanup)},
        {"WSAGetLastError", untyped(ip->WSAGetLastError)}, {"WSAIoctl", untyped(ip->WSAIoctl)},
        {"socket", untyped(ip->socket)},           {"closesocket", untyped(ip->closesocket)},
        {"bind", untyped(ip->bind)},               {"connect", untyped(ip->connect)},
        {"send", untyped(ip->send)},               {"sendto", untyped(ip->sendto)},
        {"recv", untyped(ip->recv)},               {"recvfrom", untyped(ip->recvfrom)},
        {"select", untyped(ip->select)},           {"ioctlsocket", untyped(ip->ioctlsocket)},
        {"inet_addr", untyped(ip->inet_addr)},     {"inet_ntoa", untyped(ip->inet_ntoa)},
        {"ntohl", untyped(ip->ntohl)},             {"ntohs", untyped(ip->ntohs)},
        {"htons", untyped(ip->htons)},             {"htonl", untyped(ip->htonl)},
        {"getsockname", untyped(ip->getsockname)}, {"gethostname", untyped(ip->gethostname)},
        {"gethostbyname", untyped(ip->gethostbyname)}, {"gethostbyaddr", untyped(ip->gethostbyaddr)},
        {"setsockopt", untyped(ip->setsockopt)},   {"shutdown", untyped(ip->shutdown)},
        {"listen", untyped(ip->listen)},           {"accept", untyped(ip->accept)},
        {"WSASocketW", untyped(ip->WSASocketW)},
    };
    // Holds this list to 29 rows at compile time; a row added or removed without changing the
    // number does not build.
    static_assert(sizeof entries / sizeof entries[0] == 29, "the table has 29 entries");
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.address, getProcAddressAs<void (*)()>(library, entry.name));
    }
}

TEST(IpLibrary, SocketsAreStartedOnceTheTableExists) {
    const IpLibrary* ip = IpLibrary::getInstance();
    // Without WSAStartup this fails with WSANOTINITIALISED.
    const SOCKET handle = ip->socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(handle, INVALID_SOCKET) << "error " << ip->WSAGetLastError();
    EXPECT_EQ(ip->closesocket(handle), 0);
}

// Returns a number that the real gethostname does not, as that gives 0 or SOCKET_ERROR, so the
// result shows which function ran.
int WSAAPI noName(char*, int) { return 12345; }

TEST(IpLibrary, AReplacedEntryCallsTheTestsFunctionUntilItIsPutBack) {
    const IpLibrary* ip = IpLibrary::getInstance();
    using GetHostName = decltype(IpLibrary::gethostname);
    // Looked up in the library and not read from the table, so the comparison does not depend on
    // what the table holds.
    const auto system = getProcAddressAs<GetHostName>(::GetModuleHandleA("ws2_32.dll"), "gethostname");
    {
        ReplacedIpEntry<GetHostName> replaced(&IpLibrary::gethostname, &noName);
        EXPECT_EQ(replaced.previous(), system);
        // The null buffer and length 0 are fine because the replacement ignores both arguments.
        EXPECT_EQ(ip->gethostname(nullptr, 0), 12345);
        EXPECT_EQ(IpLibrary::getInstance(), ip);  // the same table, not a copy
    }
    // The inner scope has ended, and the destructor of the replacement has put the system's
    // function back.
    EXPECT_EQ(ip->gethostname, system);
}

}  // namespace
