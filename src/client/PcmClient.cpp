/*
 * Forwards calls by export name to a library loaded at run time, and counts the uses that keep the
 * library and its client id alive. A call takes a hold on the library, uses a fresh or recorded
 * client id where the function wants one, looks the function up and returns its status, 0 meaning
 * success. Opens, attachments and system registrations leave their holds behind until the matching
 * close, detach or unregister. Separate locks guard the library, the client id and the handle
 * table; acquireClientId takes libraryLock_ while holding clientIdLock_, so those two must not be
 * nested the other way round.
 */
#include "client/PcmClient.h"

#include <winnetwk.h>

#include <vector>

#include "client/PlainCriticalSectionGuard.h"
#include "export/common/AnsiText.h"
#include "export/common/LibraryLoader.h"
#include "export/common/ModuleFileName.h"
#include "os/ProcAddress.h"

namespace {

// Room for the 15 characters of a NetBIOS computer name and its terminating null.
constexpr DWORD kComputerNameBuffer = 16;
constexpr DWORD kResourceBuffer = 261;
// Joined to the first four characters of the plug-in's file name: a plug-in "abcdport.dll" looks
// for "abcdpcmc.dll".
constexpr const char* kLibrarySuffix = "pcmc.dll";

using GetResourceInformationFn = DWORD(WINAPI*)(NETRESOURCEA* resource, void* buffer, DWORD* size, char** system);

// Folds ASCII letters only and asks no locale, so the result is the same under every ANSI code
// page; bytes of 0x80 and above pass through unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The length test comes first because the loop indexes both strings by the length of `a`. "Ps1"
// equals "PS1", and two empty strings are equal.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// A position at or past the end counts as no backslash, so an empty or one-character host can be
// asked about position 1.
bool startsWithBackslash(const std::string& host, std::size_t position) {
    return host.size() > position && host[position] == '\\';
}

}  // namespace

// Only works out where the library may lie; loading is left to the first initialize. In a folder
// "C:\Tools\", a plug-in "abcdport.dll" gives libraryName_ "abcdpcmc.dll" and libraryPath_
// "C:\Tools\abcdpcmc.dll".
PcmClient::PcmClient(HMODULE module, const std::string& host, bool keepLoaded)
    : clientId_(0),
      host_(host),
      clientIdUsers_(0),
      systemRegistrations_(0),
      libraryUsers_(0),
      keepLoaded_(keepLoaded) {
    std::wstring full;
    if (!ModuleFileName::of(module, full)) {
        // Without the plug-in's own name there is no folder of its own to look in.
        libraryName_ = kLibrarySuffix;
        // libraryPath_ stays empty, which makes loadLibrary skip its first place and search for
        // the bare suffix in the other two.
        return;
    }
    // The name is made of the 8-bit form of the plug-in's file name (ASCII in every
    // installation); the folder is taken in UTF-16, as the system gives it, so that a folder
    // whose name the ANSI code page cannot write is still found.
    const std::string fileName = AnsiText::fromWide(ModuleFileName::nameOf(full));
    // A file name shorter than four characters is taken whole; substr from position 0 cannot
    // throw, even on an empty name.
    libraryName_ = fileName.substr(0, 4) + kLibrarySuffix;
    const std::wstring folder = ModuleFileName::folderOf(full);
    // The two parts are joined without a separator, so the folder has to end with its own.
    if (!folder.empty()) libraryPath_ = folder + AnsiText::toWide(libraryName_);
}

// Takes no lock, so no other thread may still be inside a method. Devices that are still open are
// not closed one by one; only their records are dropped.
PcmClient::~PcmClient() {
    if (library_) {
        // Whatever the counters say: the client is gone, so is its use of the library.
        const auto finish = getProcAddressAs<pcm::InitializeFn>(library_.get(), "PcmUninitialize");
        // Has to run before the module is released, since its code lies in that module. A library
        // without the export is released without it.
        if (finish != nullptr) finish();
        library_.reset();
    }
    openHandles_.clear();
}

// Tries the plug-in's folder, then the host program's, then the system's, and the first hit wins.
// The caller owns the module returned. On failure initialize reads GetLastError right afterwards,
// so nothing that changes the last error may follow the final attempt.
HMODULE PcmClient::loadLibrary() const {
    if (!libraryPath_.empty()) {
        if (HMODULE besidePlugin = LibraryLoader::loadFromPath(libraryPath_)) return besidePlugin;
    }
    if (HMODULE besideHost = LibraryLoader::loadBesideHostProgram(libraryName_)) return besideHost;
    return LibraryLoader::loadSystemLibrary(libraryName_);
}

// --- counting --------------------------------------------------------------------------------

PcmClient::Status PcmClient::initialize() {
    // The lock is held through loading and PcmInitialize, so that two threads making the first use
    // together start the library once: the second waits, finds library_ set and only counts
    // itself.
    PlainCriticalSectionGuard guard(libraryLock_);
    // The counter alone would not do: with keepLoaded_ the library stays loaded and started at
    // zero users, and the next use must not start it again.
    if (libraryUsers_ == 0 && !library_) {
        // A local owner until the start succeeds; library_ therefore never refers to a module
        // whose PcmInitialize failed or is absent.
        OwnedModule loaded(loadLibrary());
        if (!loaded) return ::GetLastError();
        const auto start = getProcAddressAs<pcm::InitializeFn>(loaded.get(), "PcmInitialize");
        if (start == nullptr) {
            const DWORD error = ::GetLastError();
            // Callers read 0 as success, so a missing export must yield a nonzero status even when
            // the system recorded no error.
            return error != 0 ? error : ERROR_PROC_NOT_FOUND;
        }
        const Status status = start();
        if (status != 0) return status;  // `loaded` frees the library on the way out
        library_ = std::move(loaded);
    }
    // Reached on success only. An initialize that failed has counted nothing and must not be
    // paired with an uninitialize.
    ++libraryUsers_;
    return 0;
}

PcmClient::Status PcmClient::uninitialize() {
    // Drops one use and, at the last one, stops and unloads the library. A call at zero users
    // leaves the counter at zero instead of wrapping it round to 4294967295.
    PlainCriticalSectionGuard guard(libraryLock_);
    if (libraryUsers_ != 0) --libraryUsers_;
    // With keepLoaded_ the library stays started after its last user, and the destructor stops it.
    if (libraryUsers_ == 0 && library_ && !keepLoaded_) {
        const auto finish = getProcAddressAs<pcm::InitializeFn>(library_.get(), "PcmUninitialize");
        // Runs under libraryLock_, so no other thread can look up a function or load the library
        // again until the module is released.
        if (finish != nullptr) finish();
        library_.reset();
        libraryUsers_ = 0;
    }
    return 0;
}

// Finds an export in the loaded library but does not load it. The lock covers the lookup alone, so
// the address stays valid only while the caller has its own use of the library. In the result,
// `error` is 0 exactly when `address` is set; acquireClientId passes that error on, while the call
// patterns below answer ERROR_PROC_NOT_FOUND for a null address.
template <class Function>
PcmClient::Lookup<Function> PcmClient::lookUp(const char* name) {
    PlainCriticalSectionGuard guard(libraryLock_);
    if (!library_) return Lookup<Function>{nullptr, ERROR_MOD_NOT_FOUND};
    const Function address = getProcAddressAs<Function>(library_.get(), name);
    // Read only after a failed lookup, since a successful one need not reset the thread's last
    // error.
    const DWORD error = address == nullptr ? ::GetLastError() : 0;
    return Lookup<Function>{address, address == nullptr && error == 0 ? ERROR_PROC_NOT_FOUND : error};
}

PcmClient::Status PcmClient::acquireClientId(Id& id) {
    // The caller must already hold the library, because lookUp does not load it. The host is
    // checked on every call, also when an id is already in use, so a host that has gone away is
    // reported here before the wanted function is called. The lock stays held meanwhile, and other
    // threads that want an id wait for the check. On failure `id` is left untouched and nothing is
    // counted.
    PlainCriticalSectionGuard guard(clientIdLock_);
    const Status reachable = hostCheck();
    if (reachable != 0) return reachable;
    // Only the first user asks the library for an id; later ones share it. Three holds at once
    // mean a counter of 3 and one PcmGetClientId call.
    if (clientIdUsers_ == 0) {
        const auto found = lookUp<pcm::GetClientIdFn>("PcmGetClientId");
        if (found.address == nullptr) return found.error;
        Id obtained = 0;
        // Written to a local first, so that whatever a failed call leaves there does not reach
        // clientId_.
        const Status status = found.address(&obtained, host_.c_str());
        if (status != 0) {
            clientId_ = 0;
            return status;
        }
        clientId_ = obtained;
    }
    ++clientIdUsers_;
    id = clientId_;
    return 0;
}

PcmClient::Status PcmClient::releaseClientId() {
    // Surplus calls stop at zero. Once the last user has gone, the next acquireClientId asks the
    // library for an id again. An open handle has kept a hold of its own, so the id it was opened
    // under is not forgotten while it stays open.
    PlainCriticalSectionGuard guard(clientIdLock_);
    if (clientIdUsers_ != 0) --clientIdUsers_;
    if (clientIdUsers_ == 0) clientId_ = 0;  // forgotten; the library is not told
    return 0;
}

// Copies the id under which the handle was opened and lets the lock go before the caller enters
// the library, so that a slow device call does not block the table for other handles. For an
// unknown handle `id` is left as it was.
bool PcmClient::recordedId(Handle handle, Id& id) {
    PlainCriticalSectionGuard guard(handlesLock_);
    const auto found = openHandles_.find(handle);
    if (found == openHandles_.end()) return false;
    id = found->second.clientId;
    return true;
}

// --- host check ------------------------------------------------------------------------------

PcmClient::Status PcmClient::checkHost() {
    // The locked entry for outside callers. hostCheck takes no lock of its own, since
    // acquireClientId runs it with clientIdLock_ already held.
    PlainCriticalSectionGuard guard(clientIdLock_);
    return hostCheck();
}

PcmClient::Status PcmClient::hostCheck() {
    // Without a host name there is nothing to reach, so the check passes without asking the
    // system.
    if (host_.empty()) return 0;
    char name[kComputerNameBuffer] = {};
    // In and out: the buffer size goes in, the number of characters without the null comes back,
    // which is the length the string below is built with.
    DWORD length = kComputerNameBuffer;
    // Recognises this computer's own name and so spares the network query. If the name cannot be
    // read, the network decides.
    if (::GetComputerNameA(name, &length)) {
        const std::string computer(name, length);
        const bool first = startsWithBackslash(host_, 0);
        const bool second = startsWithBackslash(host_, 1);
        // On a computer PS1 both "ps1" and "\\ps1" match here. A name with a single leading
        // backslash matches neither form and goes on to the network query.
        if (!first && !second && equalsIgnoringCase(host_, computer)) return 0;
        if (first && second && equalsIgnoringCase(host_, "\\\\" + computer)) return 0;
    }
    // A backslash in either of the first two positions means the name is passed as it stands;
    // otherwise the UNC prefix is added, so "srv" is asked for as "\\srv".
    const bool named = startsWithBackslash(host_, 0) || startsWithBackslash(host_, 1);
    return networkResourceStatus(named ? host_ : "\\\\" + host_);
}

// Asks Windows whether the name can be resolved on the network, and returns that status unchanged.
// mpr.dll is loaded for this one query and released on return.
PcmClient::Status PcmClient::networkResourceStatus(const std::string& remoteName) {
    OwnedModule networking(LibraryLoader::loadSystemLibrary("mpr.dll"));
    if (!networking) return ::GetLastError();
    const auto getResourceInformation =
        getProcAddressAs<GetResourceInformationFn>(networking.get(), "WNetGetResourceInformationA");
    if (getResourceInformation == nullptr) return ::GetLastError();
    // lpRemoteName is a pointer to writable characters, so the query gets a copy of its own. A
    // vector has no terminator, hence the null added to it.
    std::vector<char> remote(remoteName.begin(), remoteName.end());
    remote.push_back('\0');
    // The zeroed fields leave lpProvider null, which means that the network provider is not known
    // and Windows has to find it.
    NETRESOURCEA resource = {};
    resource.dwScope = RESOURCE_GLOBALNET;
    resource.dwType = RESOURCETYPE_ANY;
    resource.lpRemoteName = remote.data();
    std::vector<char> buffer(kResourceBuffer);
    DWORD size = kResourceBuffer;
    char* system = nullptr;
    // What the query writes into `buffer` and `system` is dropped; the status is all that the host
    // check needs.
    return getResourceInformation(&resource, buffer.data(), &size, &system);
}

// --- call patterns ---------------------------------------------------------------------------

template <class Function, class... Args>
PcmClient::Status PcmClient::callWithId(const char* name, Args... args) {
    // The library comes first because obtaining a client id may call into it. Locals are destroyed
    // in reverse order, so the id is given back before the library. Any failure to load or start
    // the library is reported as ERROR_MOD_NOT_FOUND, whereas a failed host check or id request
    // keeps its own status.
    const LibraryHold library(*this);
    if (!library.held()) return ERROR_MOD_NOT_FOUND;
    const ClientIdHold client(*this);
    if (client.status() != 0) return client.status();
    const auto found = lookUp<Function>(name);
    if (found.address == nullptr) return ERROR_PROC_NOT_FOUND;
    return found.address(client.id(), args...);
}

// The open that returned the handle holds the library and the client id; this call takes a
// use of the library of its own so that the function cannot be freed under it.
template <class Function, class... Args>
PcmClient::Status PcmClient::callOnHandle(const char* name, Handle handle, Args... args) {
    // Passes the id recorded at the open, not a newly acquired one, and therefore does not check
    // the host again. A handle that was not opened through this client is turned away before the
    // library is touched.
    Id id = 0;
    if (!recordedId(handle, id)) return kUnknownHandle;
    const LibraryHold library(*this);
    if (!library.held()) return ERROR_MOD_NOT_FOUND;
    const auto found = lookUp<Function>(name);
    if (found.address == nullptr) return ERROR_PROC_NOT_FOUND;
    return found.address(id, handle, args...);
}

// For functions that take no client id: neither the host check nor PcmGetClientId is involved, so
// these work even when the host cannot be reached. With no other user and keepLoaded_ off, one
// such call loads, starts, stops and unloads the library around itself.
template <class Function, class... Args>
PcmClient::Status PcmClient::callPlain(const char* name, Args... args) {
    const LibraryHold library(*this);
    if (!library.held()) return ERROR_MOD_NOT_FOUND;
    const auto found = lookUp<Function>(name);
    if (found.address == nullptr) return ERROR_PROC_NOT_FOUND;
    return found.address(args...);
}

// On success the holds on the library and the client id stay with the handle until it is closed.
PcmClient::Status PcmClient::openDevice(const char* function, const char* name, Handle* handle) {
    // Not const, unlike in the call patterns above, because a successful open calls keep() on it.
    LibraryHold library(*this);
    if (!library.held()) return ERROR_MOD_NOT_FOUND;
    ClientIdHold client(*this);
    if (client.status() != 0) return client.status();
    const auto found = lookUp<pcm::IdOpenFn>(function);
    if (found.address == nullptr) return ERROR_PROC_NOT_FOUND;
    const Id id = client.id();
    Handle opened = 0;
    const Status status = found.address(id, name, &opened);
    // Neither hold has been kept yet, so both are given back on return and a failed open changes
    // no counter for good.
    if (status != 0) return status;
    library.keep();
    client.keep();
    {
        PlainCriticalSectionGuard guard(handlesLock_);
        OpenHandle& record = openHandles_[opened];
        // A count of zero means that operator[] has just created the entry. When the library hands
        // out a handle that is already open, the entry keeps its id and only its count rises: two
        // opens give 2 and need two closes.
        if (record.count == 0) record = OpenHandle{opened, id, 0};
        ++record.count;
    }
    // A caller may pass null. The handle is recorded all the same, so closeAll can still close it.
    if (handle != nullptr) *handle = opened;
    return 0;
}

// Gives back one of the holds of the open, whatever the library answers.
PcmClient::Status PcmClient::closeDevice(const char* function, Handle handle) {
    // If the handle is unknown, or the library or its function cannot be had, the return comes
    // before the record is touched, and the open keeps its holds.
    Id id = 0;
    if (!recordedId(handle, id)) return kUnknownHandle;
    const LibraryHold library(*this);
    if (!library.held()) return ERROR_MOD_NOT_FOUND;
    const auto found = lookUp<pcm::HandleFn>(function);
    if (found.address == nullptr) return ERROR_PROC_NOT_FOUND;
    const Status status = found.address(id, handle);
    bool held = false;
    {
        PlainCriticalSectionGuard guard(handlesLock_);
        // Looked up again because handlesLock_ was free during the library call, and another
        // thread may have removed the record meanwhile. Only a close that still finds it may drop
        // the open's holds, or they would be dropped twice.
        const auto record = openHandles_.find(handle);
        if (record != openHandles_.end()) {
            held = true;
            // Two opens of one handle leave a count of 1 here and the handle stays usable; the
            // next close brings it to 0 and removes it.
            if (--record->second.count == 0) openHandles_.erase(record);
        }
    }
    if (held) {  // the holds that the open kept
        releaseClientId();
        // Does not unload the library yet, since `library` above still counts as a user. With this
        // handle as the only other one, the counter goes from 2 to 1 here and reaches 0 when that
        // hold ends.
        uninitialize();
    }
    return status;
}

// Closes every recorded handle through the named function and goes on after failures; the result
// is the last nonzero status, or 0.
PcmClient::Status PcmClient::closeAll(const char* function) {
    // A copy is needed because closeDevice takes handlesLock_ itself and erases entries, which
    // would invalidate an iterator over the table.
    std::vector<OpenHandle> open;
    {
        PlainCriticalSectionGuard guard(handlesLock_);
        for (const auto& entry : openHandles_) open.push_back(entry.second);
    }
    Status result = 0;
    for (const OpenHandle& record : open) {
        // One close for each open, so a handle with a count of 3 is closed three times and gives
        // back three pairs of holds.
        for (std::uint32_t i = 0; i < record.count; ++i) {
            const Status status = closeDevice(function, record.handle);
            if (status != 0) result = status;
            // With the library or the function missing, closeDevice leaves the record alone, and
            // further tries on this handle would end the same way.
            if (status == ERROR_MOD_NOT_FOUND || status == ERROR_PROC_NOT_FOUND) break;
        }
    }
    return result;
}

// --- own slots -------------------------------------------------------------------------------

PcmClient::Status PcmClient::closePrinters() { return closeAll("PcmClosePrinter"); }
PcmClient::Status PcmClient::closeHids() { return closeAll("PcmCloseHid"); }

// Takes a library use and a client id and leaves both in place, so that later calls share one
// loaded library and one id instead of obtaining them each time. If either fails, nothing stays
// held.
PcmClient::Status PcmClient::attach() {
    LibraryHold library(*this);
    if (!library.held()) return ERROR_MOD_NOT_FOUND;
    ClientIdHold client(*this);
    if (client.status() != 0) return client.status();
    library.keep();
    client.keep();
    return 0;
}

// Must be paired with a successful attach. The counters do not know whose hold they drop, so a
// surplus detach would take one away from an open handle or a registration. The id goes first, the
// reverse of the order in attach.
PcmClient::Status PcmClient::detach() {
    releaseClientId();
    return uninitialize();
}

// Works on a module reference of its own, outside the counters and without PcmInitialize, so it
// needs neither a started library nor a reachable host. Windows counts module references, so
// releasing this one does not unload a library that library_ also holds.
PcmClient::Status PcmClient::PcmInstall(const char* text) {
    OwnedModule own(loadLibrary());
    if (!own) return ERROR_MOD_NOT_FOUND;
    const auto install = getProcAddressAs<pcm::PlainTextFn>(own.get(), "PcmInstall");
    if (install == nullptr) return ERROR_PROC_NOT_FOUND;
    return install(text);
}

// The library has to stay loaded for as long as it may call back, which is why the registration
// outlives this call as a pair of holds. A registration that fails gives both back.
PcmClient::Status PcmClient::PcmRegisterForSystemNotifications(pcm::Callback callback, void* context) {
    LibraryHold library(*this);
    if (!library.held()) return ERROR_MOD_NOT_FOUND;
    ClientIdHold client(*this);
    if (client.status() != 0) return client.status();
    const auto found = lookUp<pcm::IdRegisterFn>("PcmRegisterForSystemNotifications");
    if (found.address == nullptr) return ERROR_PROC_NOT_FOUND;
    const Status status = found.address(client.id(), callback, context);
    if (status != 0) return status;
    // The registration keeps both holds until it is undone.
    library.keep();
    client.keep();
    // systemRegistrations_ shares the lock of the handle table; it is taken only after the library
    // has answered.
    PlainCriticalSectionGuard guard(handlesLock_);
    ++systemRegistrations_;
    return 0;
}

// The call runs on temporary holds of its own, so the library is still there while it unregisters.
// The registration's holds are dropped afterwards whatever the status, and the caller gets that
// status.
PcmClient::Status PcmClient::PcmUnregisterForSystemNotifications() {
    const Status status = callWithId<pcm::IdFn>("PcmUnregisterForSystemNotifications");
    bool registered = false;
    {
        PlainCriticalSectionGuard guard(handlesLock_);
        // Without a registration on record there are no holds to drop, and releasing some anyway
        // would take them from another user.
        if (systemRegistrations_ != 0) {
            --systemRegistrations_;
            registered = true;
        }
    }
    if (registered) {
        releaseClientId();
        uninitialize();
    }
    return status;
}

// --- library slots ---------------------------------------------------------------------------

PcmClient::Status PcmClient::PcmCancelJobPrinter(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmCancelJobPrinter", handle);
}
// Text queries about the host go through callWithId: each checks the host and obtains or shares a
// client id. Buffer, size and `needed` are handed on untouched.
PcmClient::Status PcmClient::PcmGetHostInfo(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmGetHostInfo", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmSetHostInfo(const char* text) { return callWithId<pcm::IdTextFn>("PcmSetHostInfo", text); }
// Goes through closeDevice, not callOnHandle, because the record and the holds of the open have to
// be given back as well.
PcmClient::Status PcmClient::PcmClosePrinter(Handle handle) { return closeDevice("PcmClosePrinter", handle); }
PcmClient::Status PcmClient::PcmDeletePrinter(const char* name) {
    return callWithId<pcm::IdTextFn>("PcmDeletePrinter", name);
}
PcmClient::Status PcmClient::PcmDiscovery(const char* transport, const char* parameters) {
    return callWithId<pcm::IdTwoTextsFn>("PcmDiscovery", transport, parameters);
}
PcmClient::Status PcmClient::PcmEndJobPrinter(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmEndJobPrinter", handle);
}
PcmClient::Status PcmClient::PcmEnumPrinters(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumPrinters", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmEnumSpecificPrinter(const char* request, char* buffer, std::uint32_t size,
                                                    std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumSpecificPrinter", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmExchangeNpaPrinter(Handle handle, const std::uint8_t* request, std::uint32_t requestSize,
                                                   std::uint8_t* reply, std::uint32_t replySize, std::uint32_t* returned) {
    return callOnHandle<pcm::HandleExchangeFn>("PcmExchangeNpaPrinter", handle, request, requestSize, reply, replySize,
                                               returned);
}
PcmClient::Status PcmClient::PcmExchangeBidiPrinter(Handle handle, const std::uint8_t* request, std::uint32_t requestSize,
                                                    std::uint8_t* reply, std::uint32_t replySize, std::uint32_t* returned) {
    return callOnHandle<pcm::HandleExchangeFn>("PcmExchangeBidiPrinter", handle, request, requestSize, reply, replySize,
                                               returned);
}
PcmClient::Status PcmClient::PcmGetByteArrayPrinter(Handle handle, const char* name, std::uint8_t* buffer,
                                                    std::uint32_t size, std::uint32_t* needed) {
    return callOnHandle<pcm::HandleGetBytesFn>("PcmGetByteArrayPrinter", handle, name, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmGetCachePrinter(Handle handle, const char* name, char* buffer, std::uint32_t size,
                                                std::uint32_t* needed) {
    return callOnHandle<pcm::HandleGetTextFn>("PcmGetCachePrinter", handle, name, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmGetCurrentStatePrinter(Handle handle, std::uint32_t* state) {
    return callOnHandle<pcm::HandleStateFn>("PcmGetCurrentStatePrinter", handle, state);
}
PcmClient::Status PcmClient::PcmGetDiscoveryDefaults(const char* request, char* buffer, std::uint32_t size,
                                                     std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmGetDiscoveryDefaults", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmGetLongPrinter(Handle handle, const char* name, std::uint32_t* value) {
    return callOnHandle<pcm::HandleGetLongFn>("PcmGetLongPrinter", handle, name, value);
}
PcmClient::Status PcmClient::PcmGetStringPrinter(Handle handle, const char* name, char* buffer, std::uint32_t size,
                                                 std::uint32_t* needed) {
    return callOnHandle<pcm::HandleGetTextFn>("PcmGetStringPrinter", handle, name, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmOpenPrinter(const char* name, Handle* handle) {
    return openDevice("PcmOpenPrinter", name, handle);
}
// Unlike the system-wide registration, this one keeps no hold beyond the call. What keeps the
// library loaded for the callback is the open of the handle, so the handle has to stay open while
// callbacks are expected.
PcmClient::Status PcmClient::PcmRegisterForAlertsPrinter(Handle handle, pcm::Callback callback, void* context) {
    return callOnHandle<pcm::HandleRegisterFn>("PcmRegisterForAlertsPrinter", handle, callback, context);
}
PcmClient::Status PcmClient::PcmRegisterForNotificationsPrinter(Handle handle, pcm::Callback callback, void* context) {
    return callOnHandle<pcm::HandleRegisterFn>("PcmRegisterForNotificationsPrinter", handle, callback, context);
}
PcmClient::Status PcmClient::PcmSetByteArrayPrinter(Handle handle, const char* name, const std::uint8_t* data,
                                                    std::uint32_t size) {
    return callOnHandle<pcm::HandleSetBytesFn>("PcmSetByteArrayPrinter", handle, name, data, size);
}
PcmClient::Status PcmClient::PcmSetDiscoveryDefaults(const char* text) {
    return callWithId<pcm::IdTextFn>("PcmSetDiscoveryDefaults", text);
}
PcmClient::Status PcmClient::PcmSetClientInfo(const char* text) { return callWithId<pcm::IdTextFn>("PcmSetClientInfo", text); }
PcmClient::Status PcmClient::PcmSetLongPrinter(Handle handle, const char* name, std::uint32_t value) {
    return callOnHandle<pcm::HandleSetLongFn>("PcmSetLongPrinter", handle, name, value);
}
PcmClient::Status PcmClient::PcmSetStringPrinter(Handle handle, const char* name, const char* value) {
    return callOnHandle<pcm::HandleSetTextFn>("PcmSetStringPrinter", handle, name, value);
}
PcmClient::Status PcmClient::PcmStartJobPrinter(Handle handle, const char* document, std::uint32_t* job) {
    return callOnHandle<pcm::HandleStartJobFn>("PcmStartJobPrinter", handle, document, job);
}
PcmClient::Status PcmClient::PcmStartJobPrinterW(Handle handle, const wchar_t* document, std::uint32_t* job) {
    return callOnHandle<pcm::HandleStartJobWFn>("PcmStartJobPrinterW", handle, document, job);
}
PcmClient::Status PcmClient::PcmEnumHids(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumHids", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmEnumSpecificHid(const char* request, char* buffer, std::uint32_t size,
                                                std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumSpecificHid", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmGetStringHid(Handle handle, const char* name, char* buffer, std::uint32_t size,
                                             std::uint32_t* needed) {
    return callOnHandle<pcm::HandleGetTextFn>("PcmGetStringHid", handle, name, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmGetLongHid(Handle handle, const char* name, std::uint32_t* value) {
    return callOnHandle<pcm::HandleGetLongFn>("PcmGetLongHid", handle, name, value);
}
// HIDs, printers and scanners share one handle table and one way of counting; only the name of the
// library function differs.
PcmClient::Status PcmClient::PcmOpenHid(const char* name, Handle* handle) { return openDevice("PcmOpenHid", name, handle); }
PcmClient::Status PcmClient::PcmRegisterForReportsHid(Handle handle, pcm::Callback callback, void* context) {
    return callOnHandle<pcm::HandleRegisterFn>("PcmRegisterForReportsHid", handle, callback, context);
}
PcmClient::Status PcmClient::PcmUnregisterForReportsHid(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmUnregisterForReportsHid", handle);
}
PcmClient::Status PcmClient::PcmRegisterForNotificationsHid(Handle handle, pcm::Callback callback, void* context) {
    return callOnHandle<pcm::HandleRegisterFn>("PcmRegisterForNotificationsHid", handle, callback, context);
}
PcmClient::Status PcmClient::PcmUnregisterForNotificationsHid(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmUnregisterForNotificationsHid", handle);
}
PcmClient::Status PcmClient::PcmCloseHid(Handle handle) { return closeDevice("PcmCloseHid", handle); }
PcmClient::Status PcmClient::PcmDeleteHid(const char* name) { return callWithId<pcm::IdTextFn>("PcmDeleteHid", name); }
PcmClient::Status PcmClient::PcmGetCurrentStateHid(Handle handle, std::uint32_t* state) {
    return callOnHandle<pcm::HandleStateFn>("PcmGetCurrentStateHid", handle, state);
}
PcmClient::Status PcmClient::PcmEnumWindowsHids(const char* request, char* buffer, std::uint32_t size,
                                                std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumWindowsHids", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmEnumWindowsScanners(const char* request, char* buffer, std::uint32_t size,
                                                    std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumWindowsScanners", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmEnumWindowsPrinters(const char* request, char* buffer, std::uint32_t size,
                                                    std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumWindowsPrinters", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmCloseScanner(Handle handle) { return closeDevice("PcmCloseScanner", handle); }
PcmClient::Status PcmClient::PcmEndJobScanner(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmEndJobScanner", handle);
}
PcmClient::Status PcmClient::PcmCancelJobScanner(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmCancelJobScanner", handle);
}
PcmClient::Status PcmClient::PcmEnumScanners(const char* request, char* buffer, std::uint32_t size, std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumScanners", request, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmEnumSpecificScanner(const char* request, char* buffer, std::uint32_t size,
                                                    std::uint32_t* needed) {
    return callWithId<pcm::IdQueryFn>("PcmEnumSpecificScanner", request, buffer, size, needed);
}
// The form without a reply: the library gets a null buffer of size 0, and a local takes the
// returned count, which is then dropped.
PcmClient::Status PcmClient::PcmExchangeDataScanner(Handle handle, const std::uint8_t* request, std::uint32_t requestSize) {
    std::uint32_t returned = 0;
    return callOnHandle<pcm::HandleExchangeFn>("PcmExchangeDataScanner", handle, request, requestSize,
                                               static_cast<std::uint8_t*>(nullptr), std::uint32_t{0}, &returned);
}
PcmClient::Status PcmClient::PcmExchangeDataScanner(Handle handle, const std::uint8_t* request, std::uint32_t requestSize,
                                                    std::uint8_t* reply, std::uint32_t replySize, std::uint32_t* returned) {
    return callOnHandle<pcm::HandleExchangeFn>("PcmExchangeDataScanner", handle, request, requestSize, reply, replySize,
                                               returned);
}
PcmClient::Status PcmClient::PcmGetLongScanner(Handle handle, const char* name, std::uint32_t* value) {
    return callOnHandle<pcm::HandleGetLongFn>("PcmGetLongScanner", handle, name, value);
}
PcmClient::Status PcmClient::PcmGetStringScanner(Handle handle, const char* name, char* buffer, std::uint32_t size,
                                                 std::uint32_t* needed) {
    return callOnHandle<pcm::HandleGetTextFn>("PcmGetStringScanner", handle, name, buffer, size, needed);
}
PcmClient::Status PcmClient::PcmOpenScanner(const char* name, Handle* handle) {
    return openDevice("PcmOpenScanner", name, handle);
}
PcmClient::Status PcmClient::PcmStartJobScanner(Handle handle, const char* document, std::uint32_t* job) {
    return callOnHandle<pcm::HandleStartJobFn>("PcmStartJobScanner", handle, document, job);
}
PcmClient::Status PcmClient::PcmRegisterForAsyncDataScanner(Handle handle, pcm::Callback callback, void* context) {
    return callOnHandle<pcm::HandleRegisterFn>("PcmRegisterForAsyncDataScanner", handle, callback, context);
}
PcmClient::Status PcmClient::PcmUnregisterForAsyncDataScanner(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmUnregisterForAsyncDataScanner", handle);
}
PcmClient::Status PcmClient::PcmGetCurrentStateScanner(Handle handle, std::uint32_t* state) {
    return callOnHandle<pcm::HandleStateFn>("PcmGetCurrentStateScanner", handle, state);
}
PcmClient::Status PcmClient::PcmUnregisterForAlertsPrinter(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmUnregisterForAlertsPrinter", handle);
}
PcmClient::Status PcmClient::PcmUnregisterForNotificationsPrinter(Handle handle) {
    return callOnHandle<pcm::HandleFn>("PcmUnregisterForNotificationsPrinter", handle);
}
PcmClient::Status PcmClient::PcmValidatePortName(const char* portName) {
    return callWithId<pcm::IdTextFn>("PcmValidatePortName", portName);
}
PcmClient::Status PcmClient::PcmWritePrinter(Handle handle, const std::uint8_t* data, std::uint32_t size,
                                             std::uint32_t* written) {
    return callOnHandle<pcm::HandleWriteFn>("PcmWritePrinter", handle, data, size, written);
}
// This and the Resume, Suspend, transport and monitor calls below are process-wide and take no
// client id, so they go through callPlain.
PcmClient::Status PcmClient::PcmUninstall(const char* text) { return callPlain<pcm::PlainTextFn>("PcmUninstall", text); }
PcmClient::Status PcmClient::PcmResume() { return callPlain<pcm::PlainFn>("PcmResume"); }
PcmClient::Status PcmClient::PcmSuspend() { return callPlain<pcm::PlainFn>("PcmSuspend"); }
PcmClient::Status PcmClient::PcmAddTransport(const char* name, const char* path) {
    return callPlain<pcm::PlainTwoTextsFn>("PcmAddTransport", name, path);
}
PcmClient::Status PcmClient::PcmRemoveTransport(const char* name) {
    return callPlain<pcm::PlainTextFn>("PcmRemoveTransport", name);
}
PcmClient::Status PcmClient::PcmAddMonitor(const char* name) { return callPlain<pcm::PlainTextFn>("PcmAddMonitor", name); }
// Takes a client id, as PcmDiscovery does, although its neighbours here do not.
PcmClient::Status PcmClient::PcmCancelDiscovery(const char* transport) {
    return callWithId<pcm::IdTextFn>("PcmCancelDiscovery", transport);
}
PcmClient::Status PcmClient::PcmSetJobStringScanner(Handle handle, const char* name, const char* value) {
    return callOnHandle<pcm::HandleSetTextFn>("PcmSetJobStringScanner", handle, name, value);
}
PcmClient::Status PcmClient::PcmSetJobLongScanner(Handle handle, const char* name, std::uint32_t value) {
    return callOnHandle<pcm::HandleSetLongFn>("PcmSetJobLongScanner", handle, name, value);
}

// --- state -----------------------------------------------------------------------------------

bool PcmClient::isLibraryLoaded() {
    // Can be true with no users at all, when keepLoaded_ holds the library after its last one.
    // Like the getters below, it is a snapshot that may be out of date once the lock is released.
    PlainCriticalSectionGuard guard(libraryLock_);
    return static_cast<bool>(library_);
}

// Counts the holds of open handles, attachments and registrations, and those of calls that are
// running at the moment.
std::uint32_t PcmClient::getLibraryUsers() {
    PlainCriticalSectionGuard guard(libraryLock_);
    return libraryUsers_;
}

std::uint32_t PcmClient::getClientIdUsers() {
    PlainCriticalSectionGuard guard(clientIdLock_);
    return clientIdUsers_;
}

// 0 while nobody holds the id, since the last release clears it.
PcmClient::Id PcmClient::getClientId() {
    PlainCriticalSectionGuard guard(clientIdLock_);
    return clientId_;
}

std::uint32_t PcmClient::getOpenCount(Handle handle) {
    PlainCriticalSectionGuard guard(handlesLock_);
    // find, not operator[], so that asking about an unknown handle adds no empty record that
    // recordedId would then take for an open one.
    const auto found = openHandles_.find(handle);
    return found == openHandles_.end() ? 0 : found->second.count;
}
