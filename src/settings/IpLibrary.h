#pragma once
// The binding of the socket library, loaded at run time. The plug-in does not link the socket
// library; winsock2.h is included for its types only.

#include <winsock2.h>

#include <cstdint>
#include <memory>

#include "export/common/DefaultDllHandler.h"

template <class Handler>
class BasicDll;

// The process's one table of Windows Sockets functions, looked up in "ws2_32.dll" of the system
// folder (never one of another folder that happens to bear the name). Created with
// WSAStartup 2.0 on first use and kept, with the library loaded and the sockets started, until
// the process ends. Every Windows Sockets call of the plug-in goes through it:
//     IpLibrary::getInstance()->sendto(...)
// Callers fetch the table anew for each use and keep no copy of an entry.
class IpLibrary {
public:
    // The table, created on the first call. A failed creation raises (Win32Exception when the
    // library or a function is missing, WinSockException when WSAStartup fails) and leaves no
    // table, so the next call tries again from the start.
    static const IpLibrary* getInstance();

    // WSAStartup calls that creations of the table have made in this process (a count for tests).
    static std::uint32_t startupCount();

    IpLibrary(const IpLibrary&) = delete;
    IpLibrary& operator=(const IpLibrary&) = delete;

    int(WSAAPI* WSAStartup)(WORD version, LPWSADATA data) = nullptr;
    int(WSAAPI* WSACleanup)() = nullptr;
    int(WSAAPI* WSAGetLastError)() = nullptr;
    int(WSAAPI* WSAIoctl)(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                          LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE completion) = nullptr;
    SOCKET(WSAAPI* socket)(int family, int type, int protocol) = nullptr;
    int(WSAAPI* closesocket)(SOCKET s) = nullptr;
    int(WSAAPI* bind)(SOCKET s, const sockaddr* name, int length) = nullptr;
    int(WSAAPI* connect)(SOCKET s, const sockaddr* name, int length) = nullptr;
    int(WSAAPI* send)(SOCKET s, const char* bytes, int length, int flags) = nullptr;
    int(WSAAPI* sendto)(SOCKET s, const char* bytes, int length, int flags, const sockaddr* to, int toLength) = nullptr;
    int(WSAAPI* recv)(SOCKET s, char* bytes, int length, int flags) = nullptr;
    int(WSAAPI* recvfrom)(SOCKET s, char* bytes, int length, int flags, sockaddr* from, int* fromLength) = nullptr;
    int(WSAAPI* select)(int count, fd_set* read, fd_set* write, fd_set* except, const timeval* timeout) = nullptr;
    int(WSAAPI* ioctlsocket)(SOCKET s, long command, u_long* argument) = nullptr;
    unsigned long(WSAAPI* inet_addr)(const char* text) = nullptr;
    char*(WSAAPI* inet_ntoa)(in_addr address) = nullptr;
    u_long(WSAAPI* ntohl)(u_long value) = nullptr;
    u_short(WSAAPI* ntohs)(u_short value) = nullptr;
    u_short(WSAAPI* htons)(u_short value) = nullptr;
    u_long(WSAAPI* htonl)(u_long value) = nullptr;
    int(WSAAPI* getsockname)(SOCKET s, sockaddr* name, int* length) = nullptr;
    int(WSAAPI* gethostname)(char* name, int length) = nullptr;
    hostent*(WSAAPI* gethostbyname)(const char* name) = nullptr;
    hostent*(WSAAPI* gethostbyaddr)(const char* address, int length, int type) = nullptr;
    int(WSAAPI* setsockopt)(SOCKET s, int level, int option, const char* value, int length) = nullptr;
    int(WSAAPI* shutdown)(SOCKET s, int how) = nullptr;
    int(WSAAPI* listen)(SOCKET s, int backlog) = nullptr;
    SOCKET(WSAAPI* accept)(SOCKET s, sockaddr* address, int* length) = nullptr;
    // Added after the 28 above, which keep their order: the one call that creates a socket that
    // a child process does not inherit (WSA_FLAG_NO_HANDLE_INHERIT).
    SOCKET(WSAAPI* WSASocketW)(int family, int type, int protocol, LPWSAPROTOCOL_INFOW info, GROUP group,
                               DWORD flags) = nullptr;

    // For tests, to make a system's behaviour happen that the test machine does not show: the
    // table's `entry` calls `function` from now on. Returns the function it called before, to be
    // put back the same way. Creates the table if need be. Call it only while no other thread
    // uses the table (the plug-in itself never changes an entry).
    template <class Function>
    static Function replaceEntry(Function IpLibrary::*entry, Function function) {
        IpLibrary* table = writableInstance();
        const Function previous = table->*entry;
        table->*entry = function;
        return previous;
    }

private:
    // Loads "ws2_32.dll", looks up the 29 functions in table order, then starts Windows Sockets.
    IpLibrary();
    ~IpLibrary();

    static IpLibrary* writableInstance();

    template <class Function>
    void lookUp(Function& entry, const char* name);

    std::unique_ptr<BasicDll<DefaultDllHandler>> library_;
};
