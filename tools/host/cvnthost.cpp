// cvnthost: loads the network transport plug-in by path and drives its exports the way the
// printer communication service does, one operation after another in one process.
//
//   cvnthost.exe DLLPATH op [args] op [args] ...
//
//   init                      Initialize()
//   uninit                    Uninitialize()
//   discover PARAMS           Discover(PARAMS)
//   enumerate FILTER          Enumerate(), with the buffer protocol: size 0 first, then the
//                             needed size; prints NEEDED <n> and RECORD <text> per string
//   configure DEVICE PARAMS   Configure(DEVICE, PARAMS)
//   resolve NAME              ResolveHostName(), same buffer protocol; prints TEXT <text>
//   register PARAMS           RegisterRemoteSubnets(PARAMS)
//   sleep MS                  pauses (no export is called)
//   stats                     prints STATS handles <n> threads <n> peak_ws <bytes> peak_threads <n>
//                             peak_handles <n> of this process (peak_ws: its peak working set,
//                             -1 when unknown; peak_threads, peak_handles: the most threads and
//                             handles seen since "sample", -1 before it)
//   sample                    starts a thread that counts this process's threads and handles every 5 ms
//                             (itself included) and keeps the highest counts
//
// Every operation ends with the line "RESULT <op> <code> <elapsed_ms>". A violation of the
// buffer protocol by the plug-in is reported as "ERROR <op> <what>" before the RESULT line.
// Exit code: 0 when every operation ran (whatever codes they returned), 2 on a usage error or
// when the library or one of its exports cannot be loaded.

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/OwnedHandle.h"
#include "os/OwnedModule.h"
#include "os/ProcAddress.h"

namespace {

using InitializeFn = DWORD(WINAPI*)();
using UninitializeFn = DWORD(WINAPI*)();
using DiscoverFn = DWORD(WINAPI*)(const char*);
using EnumerateFn = DWORD(WINAPI*)(char*, DWORD, DWORD*, const char*);
using ConfigureFn = DWORD(WINAPI*)(const char*, const char*);
using ResolveHostNameFn = DWORD(WINAPI*)(const char*, char*, DWORD, DWORD*);
using RegisterRemoteSubnetsFn = DWORD(WINAPI*)(const char*);

constexpr DWORD kInsufficientBuffer = 122;  // ERROR_INSUFFICIENT_BUFFER

struct OpInfo {
    const char* name;
    int argCount;
    const char* exportName;  // nullptr: no export needed
};

const OpInfo kOps[] = {
    {"init", 0, "Initialize"},
    {"uninit", 0, "Uninitialize"},
    {"discover", 1, "Discover"},
    {"enumerate", 1, "Enumerate"},
    {"configure", 2, "Configure"},
    {"resolve", 1, "ResolveHostName"},
    {"register", 1, "RegisterRemoteSubnets"},
    {"sleep", 1, nullptr},
    {"stats", 0, nullptr},
    {"sample", 0, nullptr},
};

const OpInfo* findOp(const std::string& name) {
    for (const auto& op : kOps) {
        if (name == op.name) return &op;
    }
    return nullptr;
}

struct Step {
    const OpInfo* op;
    std::vector<std::string> args;
};

class Stopwatch {
public:
    Stopwatch() {
        ::QueryPerformanceFrequency(&frequency_);
        ::QueryPerformanceCounter(&start_);
    }
    long long elapsedMs() const {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        return (now.QuadPart - start_.QuadPart) * 1000 / frequency_.QuadPart;
    }

private:
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
};

void printResult(const char* op, DWORD code, const Stopwatch& watch) {
    std::printf("RESULT %s %lu %lld\n", op, static_cast<unsigned long>(code), watch.elapsedMs());
    std::fflush(stdout);
}

// Handles of this process. Wine's GetProcessHandleCount answers 0, so they are counted in the
// system handle list of ntdll (SystemHandleInformation), which both Windows and Wine fill.
long handleCount() {
    struct HandleEntry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    struct HandleList {
        ULONG count;
        HandleEntry entries[1];
    };
    using QueryFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    auto query = ntdll ? getProcAddressAs<QueryFn>(ntdll, "NtQuerySystemInformation") : nullptr;
    if (!query) return -1;
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<unsigned char> buffer(1 << 16);
    LONG status = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG length = 0;
        status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &length);
        if (status != kInfoLengthMismatch) break;
        buffer.resize(std::max<size_t>(buffer.size() * 2, length + 4096));
    }
    if (status < 0) return -1;
    const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
    const ULONG self = ::GetCurrentProcessId();
    long count = 0;
    for (ULONG i = 0; i < list->count; ++i) {
        if (list->entries[i].ownerPid == self) ++count;
    }
    return count;
}

// Threads of this process, from a system snapshot; -1 when the snapshot fails.
long threadCount() {
    const OwnedHandle snapshot(nullIfInvalid(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0)));
    if (!snapshot) return -1;
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = ::GetCurrentProcessId();
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == self) ++count;
    }
    return count;
}

// The most threads and handles that the sampling thread has seen; -1 until "sample" starts it.
std::atomic<long> peakThreads{-1};
std::atomic<long> peakHandles{-1};

void raise(std::atomic<long>& peak, long now) {
    long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

DWORD WINAPI sampleThreads(void*) {
    for (;;) {
        raise(peakThreads, threadCount());
        raise(peakHandles, handleCount());
        ::Sleep(5);
    }
}

// Runs until the process ends; its handle is not kept.
void startSampling() {
    peakHandles = 0;
    if (peakThreads.exchange(0) != -1) return;
    const OwnedHandle thread(::CreateThread(nullptr, 0, &sampleThreads, nullptr, 0, nullptr));
    if (!thread) {
        peakThreads = -1;
        peakHandles = -1;
    }
}

// The process's peak working set in bytes; -1 when the system does not tell. Looked up at run
// time, so the program links nothing beyond kernel32.
long long peakWorkingSet() {
    struct MemoryCounters {
        DWORD cb;
        DWORD pageFaultCount;
        SIZE_T peakWorkingSetSize;
        SIZE_T workingSetSize;
        SIZE_T quotaPeakPagedPoolUsage;
        SIZE_T quotaPagedPoolUsage;
        SIZE_T quotaPeakNonPagedPoolUsage;
        SIZE_T quotaNonPagedPoolUsage;
        SIZE_T pagefileUsage;
        SIZE_T peakPagefileUsage;
    };
    using QueryFn = BOOL(WINAPI*)(HANDLE, MemoryCounters*, DWORD);
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    auto query = kernel ? getProcAddressAs<QueryFn>(kernel, "K32GetProcessMemoryInfo") : nullptr;
    if (!query) return -1;
    MemoryCounters counters{};
    counters.cb = sizeof counters;
    if (!query(::GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long long>(counters.peakWorkingSetSize);
}

void usage() {
    std::fprintf(stderr,
                 "usage: cvnthost DLLPATH op [args] ...\n"
                 "ops: init | uninit | discover PARAMS | enumerate FILTER |\n"
                 "     configure DEVICE PARAMS | resolve NAME | register PARAMS | sleep MS | stats\n");
}

// Splits a buffer of NUL-terminated strings; reports what does not follow the protocol.
std::vector<std::string> splitStrings(const std::vector<char>& buffer, DWORD size, const char* op) {
    std::vector<std::string> out;
    if (size == 0) return out;
    if (buffer[size - 1] != '\0') {
        std::printf("ERROR %s last string not NUL-terminated\n", op);
    }
    std::string current;
    for (DWORD i = 0; i < size; ++i) {
        if (buffer[i] == '\0') {
            out.push_back(current);
            current.clear();
        } else {
            current.push_back(buffer[i]);
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// The two-call buffer protocol of Enumerate and ResolveHostName: size 0 first (with a 1-byte
// dummy, since a null buffer is refused), then a buffer of the needed size. `call` gets
// (buffer, size, needed) and returns the code. Returns the code of the final call; `strings`
// receives what the final successful call wrote.
template <typename Call>
DWORD callWithBuffer(const char* op, Call call, std::vector<std::string>& strings) {
    strings.clear();
    char dummy[1] = {'\x7f'};
    DWORD needed = 0;
    DWORD code = call(dummy, 0, &needed);
    if (dummy[0] != '\x7f') std::printf("ERROR %s wrote into a buffer of size 0\n", op);
    if (code == 0 && needed != 0) {
        std::printf("ERROR %s returned 0 for a buffer of size 0 but needs %lu\n", op,
                    static_cast<unsigned long>(needed));
    }
    std::vector<char> buffer;
    DWORD used = 0;
    for (int attempt = 0; code == kInsufficientBuffer && attempt < 4; ++attempt) {
        const DWORD size = needed;
        // One guard byte past the announced size shows writes beyond it.
        buffer.assign(static_cast<size_t>(size) + 1, '\x7f');
        needed = 0;
        code = call(buffer.data(), size, &needed);
        if (buffer[size] != '\x7f') std::printf("ERROR %s wrote past the buffer size\n", op);
        if (code == 0) {
            if (needed != size) {
                std::printf("ERROR %s needed size changed from %lu to %lu\n", op,
                            static_cast<unsigned long>(size), static_cast<unsigned long>(needed));
            }
            used = needed < size ? needed : size;
        }
    }
    std::printf("NEEDED %s %lu\n", op, static_cast<unsigned long>(needed));
    if (code == 0) strings = splitStrings(buffer, used, op);
    return code;
}

// The first argument (DLLPATH) as the program was given it, in UTF-16; empty when it cannot be had.
std::wstring dllPathArgument() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) return std::wstring();
    const std::wstring path = count > 1 ? arguments[1] : L"";
    ::LocalFree(arguments);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }

    std::vector<Step> steps;
    for (int i = 2; i < argc;) {
        const OpInfo* op = findOp(argv[i]);
        if (!op) {
            std::fprintf(stderr, "cvnthost: unknown operation '%s'\n", argv[i]);
            usage();
            return 2;
        }
        if (i + op->argCount >= argc) {
            std::fprintf(stderr, "cvnthost: '%s' needs %d argument(s)\n", op->name, op->argCount);
            return 2;
        }
        Step step{op, {}};
        for (int k = 1; k <= op->argCount; ++k) step.args.emplace_back(argv[i + k]);
        steps.push_back(step);
        i += 1 + op->argCount;
    }

    // The service loads its plug-in by a path in UTF-16, which any folder name has; the 8-bit
    // argv[1] would hold "?" for characters outside the ANSI code page.
    const std::wstring path = dllPathArgument();
    const OwnedModule library(path.empty() ? nullptr : ::LoadLibraryW(path.c_str()));
    if (!library) {
        std::fprintf(stderr, "cvnthost: LoadLibraryW(%s) failed with %lu\n", argv[1],
                     static_cast<unsigned long>(::GetLastError()));
        return 2;
    }
    for (const auto& step : steps) {
        if (step.op->exportName && !getProcAddressAs<FARPROC>(library.get(), step.op->exportName)) {
            std::fprintf(stderr, "cvnthost: GetProcAddress(%s) failed with %lu\n",
                         step.op->exportName, static_cast<unsigned long>(::GetLastError()));
            return 2;
        }
    }

    for (const auto& step : steps) {
        const std::string name = step.op->name;
        const char* exportName = step.op->exportName;
        Stopwatch watch;
        DWORD code = 0;
        if (name == "init") {
            code = getProcAddressAs<InitializeFn>(library.get(), exportName)();
        } else if (name == "uninit") {
            code = getProcAddressAs<UninitializeFn>(library.get(), exportName)();
        } else if (name == "discover") {
            code = getProcAddressAs<DiscoverFn>(library.get(), exportName)(step.args[0].c_str());
        } else if (name == "configure") {
            code = getProcAddressAs<ConfigureFn>(library.get(), exportName)(step.args[0].c_str(), step.args[1].c_str());
        } else if (name == "register") {
            code = getProcAddressAs<RegisterRemoteSubnetsFn>(library.get(), exportName)(step.args[0].c_str());
        } else if (name == "enumerate") {
            auto fn = getProcAddressAs<EnumerateFn>(library.get(), exportName);
            const std::string& filter = step.args[0];
            std::vector<std::string> records;
            code = callWithBuffer(
                "enumerate",
                [&](char* b, DWORD size, DWORD* n) { return fn(b, size, n, filter.c_str()); },
                records);
            for (const auto& record : records) std::printf("RECORD %s\n", record.c_str());
        } else if (name == "resolve") {
            auto fn = getProcAddressAs<ResolveHostNameFn>(library.get(), exportName);
            const std::string& host = step.args[0];
            std::vector<std::string> texts;
            code = callWithBuffer(
                "resolve",
                [&](char* b, DWORD size, DWORD* n) { return fn(host.c_str(), b, size, n); },
                texts);
            if (code == 0) {
                if (texts.size() != 1) std::printf("ERROR resolve wrote %zu strings\n", texts.size());
                std::printf("TEXT %s\n", texts.empty() ? "" : texts[0].c_str());
            }
        } else if (name == "stats") {
            std::printf("STATS handles %ld threads %ld peak_ws %lld peak_threads %ld peak_handles %ld\n",
                        handleCount(), threadCount(), peakWorkingSet(), peakThreads.load(), peakHandles.load());
        } else if (name == "sample") {
            startSampling();
        } else if (name == "sleep") {
            ::Sleep(static_cast<DWORD>(std::strtoul(step.args[0].c_str(), nullptr, 10)));
        }
        printResult(name.c_str(), code, watch);
    }
    return 0;
}
