#pragma once
// The binding of the system's ICMP echo API, loaded at run time like the socket library. The
// plug-in does not link the IP helper library; its headers are included for their types only.

// In the order of Microsoft's examples for the echo API: icmpapi.h includes none of the headers
// it needs.
#include <winsock2.h>
#include <windows.h>

#include <iphlpapi.h>
#include <icmpapi.h>

#include <memory>

#include "export/common/DefaultDllHandler.h"

template <class Handler>
class BasicDll;

// The process's table of the three ICMP echo functions of "iphlpapi.dll" in the system folder
// (never one of another folder that happens to bear the name). Created on first use and kept,
// with the library loaded, until the process ends:
//     IcmpLibrary::getInstance()->IcmpSendEcho2(...)
class IcmpLibrary {
public:
    // The table, created on the first call. A failed creation raises Win32Exception (the
    // library or one of its functions is missing) and leaves no table, so the next call tries
    // again from the start.
    static const IcmpLibrary* getInstance();

    virtual ~IcmpLibrary();
    IcmpLibrary(const IcmpLibrary&) = delete;
    IcmpLibrary& operator=(const IcmpLibrary&) = delete;

    HANDLE(WINAPI* IcmpCreateFile)() = nullptr;
    BOOL(WINAPI* IcmpCloseHandle)(HANDLE handle) = nullptr;
    // The APC routine has the SDK's default type (FARPROC, without PIO_APC_ROUTINE_DEFINED); the
    // plug-in passes none, nor an event, so that the call waits for its reply or its time-out.
    DWORD(WINAPI* IcmpSendEcho2)(HANDLE handle, HANDLE event, FARPROC apcRoutine, PVOID apcContext,
                                 IPAddr destination, LPVOID requestData, WORD requestSize,
                                 PIP_OPTION_INFORMATION requestOptions, LPVOID replyBuffer, DWORD replySize,
                                 DWORD timeout) = nullptr;

protected:
    // An empty table bound to no library, for a stand-in that fills the entries itself.
    IcmpLibrary();

private:
    // Loads "iphlpapi.dll" from the system folder and looks up the three functions.
    explicit IcmpLibrary(const char* libraryName);

    template <class Function>
    void lookUp(Function& entry, const char* name);

    std::unique_ptr<BasicDll<DefaultDllHandler>> library_;
};
