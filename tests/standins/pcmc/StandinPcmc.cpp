// A stand-in for the communication service's client library, for the tests. It serves no
// service: it writes one line per call into the file named by CVNT_PCMC_LOG and answers each
// function with the status that CVNT_PCMC_STATUS gives it ("PcmDiscovery=1460;PcmInitialize=5",
// 0 for a function not named). Without CVNT_PCMC_LOG no test has set it up, and PcmInitialize
// refuses (21, ERROR_NOT_READY), so a process that finds it by accident sees no client library.
// With CVNT_PCMC_LOG_FILE set, the line of PcmInitialize also names the file that runs
// ("PcmInitialize file=Z:\\...\\cvntpcmc.dll", in UTF-8), so that a test sees which copy was
// loaded. Built again as variants:
//     CVNT_STANDIN_WITHOUT_DISCOVERY   without PcmDiscovery
//     CVNT_STANDIN_SYSTEM_IMPORTS      imports libraries of the system folder that are no known
//                                      DLLs (iphlpapi.dll, version.dll), as a real client
//                                      library does
//     CVNT_STANDIN_PLANTED_IMPORT      imports cvntplant.dll (plant/PlantedLibrary.cpp), which a
//                                      test puts where the plug-in must never look

#include <windows.h>

#if defined(CVNT_STANDIN_SYSTEM_IMPORTS)
#include <iphlpapi.h>
#include <winver.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "client/PcmFunctions.h"
#include "os/OwnedHandle.h"

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

constexpr pcm::Id kClientId = 4711;
constexpr pcm::Handle kFirstHandle = 0x100;
pcm::Handle nextHandle = kFirstHandle;

std::wstring wideEnvironment(const wchar_t* name, bool& present) {
    wchar_t value[1024] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    present = length > 0 && length < 1024;
    return present ? std::wstring(value, length) : std::wstring();
}

std::string environment(const char* name, bool& present) {
    char value[1024] = {};
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
    present = length > 0 && length < sizeof value;
    return present ? std::string(value, length) : std::string();
}

// The log's name may hold any character: it is read and opened in UTF-16.
void record(const std::string& line) {
    bool present = false;
    const std::wstring path = wideEnvironment(L"CVNT_PCMC_LOG", present);
    if (!present) return;
    const OwnedHandle file(nullIfInvalid(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

pcm::Status statusOf(const char* function) {
    bool present = false;
    const std::string table = environment("CVNT_PCMC_STATUS", present);
    const std::string key = std::string(function) + "=";
    std::size_t at = 0;
    while (at < table.size()) {
        std::size_t end = table.find(';', at);
        if (end == std::string::npos) end = table.size();
        const std::string entry = table.substr(at, end - at);
        if (entry.compare(0, key.size(), key) == 0) return std::strtoul(entry.c_str() + key.size(), nullptr, 10);
        at = end + 1;
    }
    return 0;
}

std::string text(const char* value) { return value == nullptr ? std::string("(null)") : std::string(value); }
std::string number(std::uint32_t value) { return std::to_string(value); }

pcm::Status answer(const char* function, const std::string& arguments) {
    record(arguments.empty() ? std::string(function) : std::string(function) + " " + arguments);
    return statusOf(function);
}

}  // namespace

// This library's own file, as the loader names it, in UTF-8.
std::string ownFile() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ownFile), &self);
    wchar_t path[4096] = {};
    const DWORD length = ::GetModuleFileNameW(self, path, 4096);
    char utf8[3 * 4096] = {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), utf8, sizeof utf8, nullptr, nullptr);
    return std::string(utf8, size > 0 ? static_cast<std::size_t>(size) : 0);
}

#if defined(CVNT_STANDIN_PLANTED_IMPORT)
extern "C" __declspec(dllimport) int WINAPI CvntPlanted();
#endif

// Uses what the variant imports, so that the import stays in the table.
void useImports() {
#if defined(CVNT_STANDIN_SYSTEM_IMPORTS)
    DWORD interfaces = 0;
    ::GetNumberOfInterfaces(&interfaces);
    DWORD ignored = 0;
    ::GetFileVersionInfoSizeW(L"kernel32.dll", &ignored);
#endif
#if defined(CVNT_STANDIN_PLANTED_IMPORT)
    CvntPlanted();
#endif
}

STANDIN_EXPORT pcm::Status WINAPI PcmInitialize() {
    useImports();
    bool configured = false;
    environment("CVNT_PCMC_LOG", configured);
    if (!configured) return ERROR_NOT_READY;
    bool named = false;
    environment("CVNT_PCMC_LOG_FILE", named);
    return answer("PcmInitialize", named ? "file=" + ownFile() : std::string());
}

STANDIN_EXPORT pcm::Status WINAPI PcmUninitialize() { return answer("PcmUninitialize", ""); }

STANDIN_EXPORT pcm::Status WINAPI PcmGetClientId(pcm::Id* id, const char* host) {
    const pcm::Status status = answer("PcmGetClientId", "id=" + number(id == nullptr ? 0xFFFFFFFF : *id) + " host=" + text(host));
    if (status == 0 && id != nullptr) *id = kClientId;
    return status;
}

#if !defined(CVNT_STANDIN_WITHOUT_DISCOVERY)
STANDIN_EXPORT pcm::Status WINAPI PcmDiscovery(pcm::Id id, const char* transport, const char* parameters) {
    return answer("PcmDiscovery", "id=" + number(id) + " transport=" + text(transport) + " parameters=" + text(parameters));
}
#endif

STANDIN_EXPORT pcm::Status WINAPI PcmOpenPrinter(pcm::Id id, const char* name, pcm::Handle* handle) {
    const pcm::Status status = answer("PcmOpenPrinter", "id=" + number(id) + " name=" + text(name));
    if (status == 0 && handle != nullptr) *handle = nextHandle++;
    return status;
}

STANDIN_EXPORT pcm::Status WINAPI PcmClosePrinter(pcm::Id id, pcm::Handle handle) {
    return answer("PcmClosePrinter", "id=" + number(id) + " handle=" + number(handle));
}

STANDIN_EXPORT pcm::Status WINAPI PcmGetLongPrinter(pcm::Id id, pcm::Handle handle, const char* name,
                                                    std::uint32_t* value) {
    const pcm::Status status =
        answer("PcmGetLongPrinter", "id=" + number(id) + " handle=" + number(handle) + " name=" + text(name));
    if (status == 0 && value != nullptr) *value = handle + 1;
    return status;
}

STANDIN_EXPORT pcm::Status WINAPI PcmExchangeDataScanner(pcm::Id id, pcm::Handle handle, const std::uint8_t*,
                                                         std::uint32_t requestSize, std::uint8_t* reply,
                                                         std::uint32_t replySize, std::uint32_t* returned) {
    return answer("PcmExchangeDataScanner", "id=" + number(id) + " handle=" + number(handle) + " request=" +
                                                number(requestSize) + " reply=" + (reply == nullptr ? "null" : "buffer") +
                                                " size=" + number(replySize) + " returned=" +
                                                (returned == nullptr ? "null" : "word"));
}

STANDIN_EXPORT pcm::Status WINAPI PcmInstall(const char* value) { return answer("PcmInstall", "text=" + text(value)); }

STANDIN_EXPORT pcm::Status WINAPI PcmResume() { return answer("PcmResume", ""); }

STANDIN_EXPORT pcm::Status WINAPI PcmRegisterForSystemNotifications(pcm::Id id, pcm::Callback, void*) {
    return answer("PcmRegisterForSystemNotifications", "id=" + number(id));
}

STANDIN_EXPORT pcm::Status WINAPI PcmUnregisterForSystemNotifications(pcm::Id id) {
    return answer("PcmUnregisterForSystemNotifications", "id=" + number(id));
}

// The stand-in's functions have the types the client calls them with.
namespace {
[[maybe_unused]] const pcm::InitializeFn checkInitialize = &PcmInitialize;
[[maybe_unused]] const pcm::InitializeFn checkUninitialize = &PcmUninitialize;
[[maybe_unused]] const pcm::GetClientIdFn checkGetClientId = &PcmGetClientId;
#if !defined(CVNT_STANDIN_WITHOUT_DISCOVERY)
[[maybe_unused]] const pcm::IdTwoTextsFn checkDiscovery = &PcmDiscovery;
#endif
[[maybe_unused]] const pcm::IdOpenFn checkOpen = &PcmOpenPrinter;
[[maybe_unused]] const pcm::HandleFn checkClose = &PcmClosePrinter;
[[maybe_unused]] const pcm::HandleGetLongFn checkGetLong = &PcmGetLongPrinter;
[[maybe_unused]] const pcm::HandleExchangeFn checkExchange = &PcmExchangeDataScanner;
[[maybe_unused]] const pcm::PlainTextFn checkInstall = &PcmInstall;
[[maybe_unused]] const pcm::PlainFn checkResume = &PcmResume;
[[maybe_unused]] const pcm::IdRegisterFn checkRegister = &PcmRegisterForSystemNotifications;
[[maybe_unused]] const pcm::IdFn checkUnregister = &PcmUnregisterForSystemNotifications;
}  // namespace
