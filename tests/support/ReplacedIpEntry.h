#pragma once
// Makes one entry of the socket library table call a test's own function for the life of a
// scope, so that a test can make happen what Windows does and the test machine does not (a
// receive that fails with an ICMP report, a system that refuses a socket flag). Replace entries
// only while no other thread of the test uses the table: before the sockets and threads that
// call the entry exist, and put back after they are gone.

#include <windows.h>

#include "os/ProcAddress.h"
#include "settings/IpLibrary.h"

// What a replacement does before it returns SOCKET_ERROR: the code the caller then reads with
// WSAGetLastError. WSASetLastError is not in the table; it is taken from the loaded library.
inline void setLastSocketError(int code) {
    using SetError = void(WSAAPI*)(int);
    static const SetError set = getProcAddressAs<SetError>(::GetModuleHandleA("ws2_32.dll"), "WSASetLastError");
    set(code);
}

template <class Function>
class ReplacedIpEntry {
public:
    ReplacedIpEntry(Function IpLibrary::*entry, Function function)
        : entry_(entry), previous_(IpLibrary::replaceEntry(entry, function)) {}
    ~ReplacedIpEntry() { IpLibrary::replaceEntry(entry_, previous_); }
    ReplacedIpEntry(const ReplacedIpEntry&) = delete;
    ReplacedIpEntry& operator=(const ReplacedIpEntry&) = delete;

    // The function the entry called before: the system's, for a replacement that passes through.
    Function previous() const { return previous_; }

private:
    Function IpLibrary::*entry_;
    Function previous_;
};
