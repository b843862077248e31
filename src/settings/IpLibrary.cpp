// The SDK marks some of these functions deprecated; they are named here only to check types.
#define _WINSOCK_DEPRECATED_NO_WARNINGS

#include "settings/IpLibrary.h"

#include <atomic>
#include <type_traits>

#include "export/common/basicdll.h"
#include "net/WinSockException.h"
#include "os/CriticalSection.h"
#include "os/CriticalSectionLock.h"

namespace {

// Set once the table exists; read without the lock only to skip it afterwards.
std::atomic<bool> created(false);
IpLibrary* instance = nullptr;
// Constructed during static initialisation, before anything can ask for the table.
CriticalSection creationLock;
std::atomic<std::uint32_t> startups(0);

constexpr WORD kVersion20 = 0x0002;  // major 2, minor 0

}  // namespace

// Each entry has the type of the function it holds, as the SDK declares it. (select is left out:
// SDKs differ in the const of its time-out parameter.)
#define CVNT_SAME_TYPE(name) \
    static_assert(std::is_same<decltype(&::name), decltype(IpLibrary::name)>::value, #name " has the wrong type")
CVNT_SAME_TYPE(WSAStartup);
CVNT_SAME_TYPE(WSACleanup);
CVNT_SAME_TYPE(WSAGetLastError);
CVNT_SAME_TYPE(WSAIoctl);
CVNT_SAME_TYPE(socket);
CVNT_SAME_TYPE(closesocket);
CVNT_SAME_TYPE(bind);
CVNT_SAME_TYPE(connect);
CVNT_SAME_TYPE(send);
CVNT_SAME_TYPE(sendto);
CVNT_SAME_TYPE(recv);
CVNT_SAME_TYPE(recvfrom);
CVNT_SAME_TYPE(ioctlsocket);
CVNT_SAME_TYPE(inet_addr);
CVNT_SAME_TYPE(inet_ntoa);
CVNT_SAME_TYPE(ntohl);
CVNT_SAME_TYPE(ntohs);
CVNT_SAME_TYPE(htons);
CVNT_SAME_TYPE(htonl);
CVNT_SAME_TYPE(getsockname);
CVNT_SAME_TYPE(gethostname);
CVNT_SAME_TYPE(gethostbyname);
CVNT_SAME_TYPE(gethostbyaddr);
CVNT_SAME_TYPE(setsockopt);
CVNT_SAME_TYPE(shutdown);
CVNT_SAME_TYPE(listen);
CVNT_SAME_TYPE(accept);
CVNT_SAME_TYPE(WSASocketW);
#undef CVNT_SAME_TYPE

const IpLibrary* IpLibrary::getInstance() { return writableInstance(); }

IpLibrary* IpLibrary::writableInstance() {
    if (created.load(std::memory_order_acquire)) return instance;
    CriticalSectionLock guard(creationLock);
    if (!created.load(std::memory_order_relaxed)) {
        instance = new IpLibrary();
        created.store(true, std::memory_order_release);
    }
    return instance;
}

std::uint32_t IpLibrary::startupCount() { return startups.load(); }

template <class Function>
void IpLibrary::lookUp(Function& entry, const char* name) {
    entry = library_->getProcAddressAs<Function>(name);
}

IpLibrary::IpLibrary() : library_(new BasicDll<DefaultDllHandler>("ws2_32.dll", DefaultDllHandler())) {
    lookUp(WSAStartup, "WSAStartup");
    lookUp(WSACleanup, "WSACleanup");
    lookUp(WSAGetLastError, "WSAGetLastError");
    lookUp(WSAIoctl, "WSAIoctl");
    lookUp(socket, "socket");
    lookUp(closesocket, "closesocket");
    lookUp(bind, "bind");
    lookUp(connect, "connect");
    lookUp(send, "send");
    lookUp(sendto, "sendto");
    lookUp(recv, "recv");
    lookUp(recvfrom, "recvfrom");
    lookUp(select, "select");
    lookUp(ioctlsocket, "ioctlsocket");
    lookUp(inet_addr, "inet_addr");
    lookUp(inet_ntoa, "inet_ntoa");
    lookUp(ntohl, "ntohl");
    lookUp(ntohs, "ntohs");
    lookUp(htons, "htons");
    lookUp(htonl, "htonl");
    lookUp(getsockname, "getsockname");
    lookUp(gethostname, "gethostname");
    lookUp(gethostbyname, "gethostbyname");
    lookUp(gethostbyaddr, "gethostbyaddr");
    lookUp(setsockopt, "setsockopt");
    lookUp(shutdown, "shutdown");
    lookUp(listen, "listen");
    lookUp(accept, "accept");
    lookUp(WSASocketW, "WSASocketW");

    WSADATA data;
    const int result = WSAStartup(kVersion20, &data);
    startups.fetch_add(1);
    if (result != 0) {
        throw WinSockException("IpLibrary::IpLibrary() WSAStartup failed", static_cast<std::uint32_t>(result), "IpLibrary",
                               __LINE__);
    }
}

// Never runs for the created table; it releases the library after a failed construction.
IpLibrary::~IpLibrary() = default;
