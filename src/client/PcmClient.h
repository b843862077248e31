#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "client/PcmFunctions.h"
#include "client/PlainCriticalSection.h"
#include "os/OwnedModule.h"

// The binding to the communication service's client library. The library's file name is the
// first four characters of the plug-in's own file name followed by "pcmc.dll" ("cvntncf.dll"
// gives "cvntpcmc.dll"). It is loaded at the first call that needs it, and freed after the last
// one unless keepLoaded is set, from the first of these folders that holds it: the plug-in's own,
// the host program's (where a service keeps it beside its own program and its plug-ins apart),
// the system folder. Never from the current folder or along PATH, and neither are the libraries
// that it imports (they come from its own folder or the system folder): the service runs with
// high rights and may have been started from any folder.
//
// Each slot named after a library function calls the function of that name, when the library
// exports it, with the signature of PcmFunctions.h; the held client id goes in front of the
// arguments of the functions that take one. Nothing here raises: every result is a status.
//     library not loadable, or PcmInitialize missing or failing   126
//     host check failed                                           the network's status
//     PcmGetClientId missing / failing                            the look-up's error / its status
//     the function itself missing                                 127
//     a handle that no open through this client returned         1
//     otherwise                                                   the function's status
// After a failure the counters are back where they were before the call.
class PcmClient {
public:
    using Status = pcm::Status;
    using Id = pcm::Id;
    using Handle = pcm::Handle;

    static constexpr Status kUnknownHandle = 1;

    // `module` is the plug-in's own module handle, `host` the computer whose service is asked
    // (empty for this one). Loads nothing yet.
    PcmClient(HMODULE module, const std::string& host, bool keepLoaded);

    // The slots, in their fixed order.
    virtual ~PcmClient();                                                              // 1
    virtual Status PcmCancelJobPrinter(Handle handle);                                 // 2
    virtual Status PcmGetHostInfo(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmSetHostInfo(const char* text);
    // Closes, as printers, every handle opened through this client, as often as it was opened.
    virtual Status closePrinters();                                                    // 5
    virtual Status PcmClosePrinter(Handle handle);
    virtual Status PcmDeletePrinter(const char* name);
    virtual Status PcmDiscovery(const char* transport, const char* parameters);        // 8
    virtual Status PcmEndJobPrinter(Handle handle);
    virtual Status PcmEnumPrinters(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmEnumSpecificPrinter(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmExchangeNpaPrinter(Handle handle, const std::uint8_t* request, std::uint32_t requestSize,
                                         std::uint8_t* reply, std::uint32_t replySize, std::uint32_t* returned);
    virtual Status PcmExchangeBidiPrinter(Handle handle, const std::uint8_t* request, std::uint32_t requestSize,
                                          std::uint8_t* reply, std::uint32_t replySize, std::uint32_t* returned);
    virtual Status PcmGetByteArrayPrinter(Handle handle, const char* name, std::uint8_t* buffer, std::uint32_t size,
                                          std::uint32_t* needed);
    virtual Status PcmGetCachePrinter(Handle handle, const char* name, char* buffer, std::uint32_t size,
                                      std::uint32_t* needed);
    virtual Status PcmGetCurrentStatePrinter(Handle handle, std::uint32_t* state);
    virtual Status PcmGetDiscoveryDefaults(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmGetLongPrinter(Handle handle, const char* name, std::uint32_t* value);
    virtual Status PcmGetStringPrinter(Handle handle, const char* name, char* buffer, std::uint32_t size,
                                       std::uint32_t* needed);
    virtual Status PcmOpenPrinter(const char* name, Handle* handle);                   // 20
    virtual Status PcmRegisterForAlertsPrinter(Handle handle, pcm::Callback callback, void* context);
    virtual Status PcmRegisterForNotificationsPrinter(Handle handle, pcm::Callback callback, void* context);
    virtual Status PcmSetByteArrayPrinter(Handle handle, const char* name, const std::uint8_t* data, std::uint32_t size);
    virtual Status PcmSetDiscoveryDefaults(const char* text);
    virtual Status PcmSetClientInfo(const char* text);
    virtual Status PcmSetLongPrinter(Handle handle, const char* name, std::uint32_t value);
    virtual Status PcmSetStringPrinter(Handle handle, const char* name, const char* value);
    virtual Status PcmStartJobPrinter(Handle handle, const char* document, std::uint32_t* job);
    virtual Status PcmStartJobPrinterW(Handle handle, const wchar_t* document, std::uint32_t* job);
    virtual Status PcmEnumHids(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);  // 30
    virtual Status PcmEnumSpecificHid(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmGetStringHid(Handle handle, const char* name, char* buffer, std::uint32_t size,
                                   std::uint32_t* needed);
    virtual Status PcmGetLongHid(Handle handle, const char* name, std::uint32_t* value);
    virtual Status PcmOpenHid(const char* name, Handle* handle);
    virtual Status PcmRegisterForReportsHid(Handle handle, pcm::Callback callback, void* context);
    virtual Status PcmUnregisterForReportsHid(Handle handle);
    virtual Status PcmRegisterForNotificationsHid(Handle handle, pcm::Callback callback, void* context);
    virtual Status PcmUnregisterForNotificationsHid(Handle handle);
    // Closes, as HIDs, every handle opened through this client, as often as it was opened.
    virtual Status closeHids();                                                        // 39
    virtual Status PcmCloseHid(Handle handle);
    virtual Status PcmDeleteHid(const char* name);
    virtual Status PcmGetCurrentStateHid(Handle handle, std::uint32_t* state);
    virtual Status PcmEnumWindowsHids(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmEnumWindowsScanners(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmEnumWindowsPrinters(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmCloseScanner(Handle handle);
    virtual Status PcmEndJobScanner(Handle handle);
    virtual Status PcmCancelJobScanner(Handle handle);
    virtual Status PcmEnumScanners(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    virtual Status PcmEnumSpecificScanner(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed);
    // Sends without a reply: the library gets no reply buffer, size 0 and a word of this call's own.
    virtual Status PcmExchangeDataScanner(Handle handle, const std::uint8_t* request, std::uint32_t requestSize);  // 51
    virtual Status PcmExchangeDataScanner(Handle handle, const std::uint8_t* request, std::uint32_t requestSize,
                                          std::uint8_t* reply, std::uint32_t replySize, std::uint32_t* returned);
    virtual Status PcmGetLongScanner(Handle handle, const char* name, std::uint32_t* value);
    virtual Status PcmGetStringScanner(Handle handle, const char* name, char* buffer, std::uint32_t size,
                                       std::uint32_t* needed);
    virtual Status PcmOpenScanner(const char* name, Handle* handle);
    virtual Status PcmStartJobScanner(Handle handle, const char* document, std::uint32_t* job);
    virtual Status PcmRegisterForAsyncDataScanner(Handle handle, pcm::Callback callback, void* context);
    virtual Status PcmUnregisterForAsyncDataScanner(Handle handle);
    virtual Status PcmGetCurrentStateScanner(Handle handle, std::uint32_t* state);
    // Takes a hold on the library and on the client id; detach gives both back.
    virtual Status attach();                                                           // 60
    virtual Status detach();
    virtual Status PcmUnregisterForAlertsPrinter(Handle handle);
    virtual Status PcmUnregisterForNotificationsPrinter(Handle handle);
    virtual Status PcmValidatePortName(const char* portName);
    virtual Status PcmWritePrinter(Handle handle, const std::uint8_t* data, std::uint32_t size, std::uint32_t* written);
    // Loads the library under a handle of its own for this one call.
    virtual Status PcmInstall(const char* text);                                       // 66
    virtual Status PcmUninstall(const char* text);
    virtual Status PcmResume();
    virtual Status PcmSuspend();
    virtual Status PcmAddTransport(const char* name, const char* path);
    virtual Status PcmRemoveTransport(const char* name);
    virtual Status PcmAddMonitor(const char* name);
    // 0 when the host is this computer (empty, its name, or "\\" and its name, in any case);
    // otherwise the status of asking the network for the host as a resource.
    virtual Status checkHost();                                                        // 73
    // The hold taken on success is kept until PcmUnregisterForSystemNotifications.
    virtual Status PcmRegisterForSystemNotifications(pcm::Callback callback, void* context);
    virtual Status PcmUnregisterForSystemNotifications();
    virtual Status PcmCancelDiscovery(const char* transport);
    virtual Status PcmSetJobStringScanner(Handle handle, const char* name, const char* value);
    virtual Status PcmSetJobLongScanner(Handle handle, const char* name, std::uint32_t value);  // 78

    PcmClient(const PcmClient&) = delete;
    PcmClient& operator=(const PcmClient&) = delete;

    const std::string& getLibraryName() const { return libraryName_; }
    // The library's path in the plug-in's folder; empty when the plug-in's file name is unknown.
    const std::wstring& getLibraryPath() const { return libraryPath_; }
    // The state that the counting keeps, for diagnostics and tests.
    bool isLibraryLoaded();
    std::uint32_t getLibraryUsers();
    std::uint32_t getClientIdUsers();
    Id getClientId();
    // How often `handle` is held open through this client; 0 when not at all.
    std::uint32_t getOpenCount(Handle handle);

protected:
    // Asks the network whether `remoteName` ("\\host") is reachable as a resource
    // (WNetGetResourceInformationA of "mpr.dll" of the system folder, loaded for this call only).
    virtual Status networkResourceStatus(const std::string& remoteName);

private:
    struct OpenHandle {
        Handle handle;
        Id clientId;
        std::uint32_t count;
    };
    // An export of the loaded library, typed; null with the error that tells why.
    template <class Function>
    struct Lookup {
        Function address;
        DWORD error;
    };
    // The library from the first folder that holds it; null with the last error set otherwise.
    HMODULE loadLibrary() const;
    Status initialize();
    Status uninitialize();
    Status acquireClientId(Id& id);
    Status releaseClientId();

    // One use of the loaded library (initialize), given back when the hold ends (uninitialize)
    // unless it was kept for an open handle or a registration.
    class LibraryHold {
    public:
        explicit LibraryHold(PcmClient& client) : client_(client), held_(client.initialize() == 0) {}
        ~LibraryHold() {
            if (held_) client_.uninitialize();
        }
        LibraryHold(const LibraryHold&) = delete;
        LibraryHold& operator=(const LibraryHold&) = delete;
        bool held() const { return held_; }
        void keep() { held_ = false; }

    private:
        PcmClient& client_;
        bool held_;
    };

    // One use of the client id (acquireClientId), given back when the hold ends unless kept.
    class ClientIdHold {
    public:
        explicit ClientIdHold(PcmClient& client) : client_(client), id_(0), status_(client.acquireClientId(id_)) {}
        ~ClientIdHold() {
            if (status_ == 0 && !kept_) client_.releaseClientId();
        }
        ClientIdHold(const ClientIdHold&) = delete;
        ClientIdHold& operator=(const ClientIdHold&) = delete;
        Status status() const { return status_; }
        Id id() const { return id_; }
        void keep() { kept_ = true; }

    private:
        PcmClient& client_;
        Id id_;
        Status status_;
        bool kept_ = false;
    };
    Status hostCheck();
    template <class Function>
    Lookup<Function> lookUp(const char* name);
    bool recordedId(Handle handle, Id& id);

    template <class Function, class... Args>
    Status callWithId(const char* name, Args... args);
    template <class Function, class... Args>
    Status callOnHandle(const char* name, Handle handle, Args... args);
    template <class Function, class... Args>
    Status callPlain(const char* name, Args... args);
    Status openDevice(const char* function, const char* name, Handle* handle);
    Status closeDevice(const char* function, Handle handle);
    Status closeAll(const char* function);

    Id clientId_;
    std::string host_;
    std::string libraryName_;
    std::wstring libraryPath_;
    std::map<Handle, OpenHandle> openHandles_;
    std::uint32_t clientIdUsers_;
    std::uint32_t systemRegistrations_;
    PlainCriticalSection clientIdLock_;
    PlainCriticalSection handlesLock_;
    PlainCriticalSection libraryLock_;
    OwnedModule library_;
    std::uint32_t libraryUsers_;
    bool keepLoaded_;
};
