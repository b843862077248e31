#include "WindowsPlatform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "Commands.h"
#include "Errors.h"
#include "os/OwnedHandle.h"
#include "os/OwnedKey.h"
#include "os/OwnedModule.h"
#include "os/ProcAddress.h"
#include "settings/Localize.h"
#include "settings/SettingsStore.h"

namespace {

// --- the plug-in DLL ---

HMODULE loadLibrary(const std::string& path) {
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (module == nullptr) {
        const DWORD code = ::GetLastError();
        throw CallFailure("LoadLibraryA(" + path + ")", code);
    }
    return module;
}

// A resource stays mapped while its module is loaded; LoadResource needs no release. The ids
// are those of winver.h (VS_VERSION_INFO, RT_VERSION), which WIN32_LEAN_AND_MEAN may leave out.
std::string versionResourceOf(HMODULE module) {
    constexpr WORD kVersionInfoId = 1;
    constexpr WORD kVersionResourceType = 16;
    const HRSRC found =
        ::FindResourceA(module, MAKEINTRESOURCEA(kVersionInfoId), MAKEINTRESOURCEA(kVersionResourceType));
    if (found == nullptr) return std::string();
    const HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) return std::string();
    return std::string(static_cast<const char*>(data), size);
}

// The plug-in DLL loaded with LoadLibraryA, its seven exports bound by name with
// GetProcAddress. The constructor throws CallFailure naming the call that failed, so an
// object that exists has every export.
class PluginLibrary : public PluginApi {
public:
    explicit PluginLibrary(const std::string& path)
        : module_(loadLibrary(path)),
          initialize_(bind<VoidFn>("Initialize")),
          uninitialize_(bind<VoidFn>("Uninitialize")),
          discover_(bind<TextFn>("Discover")),
          enumerate_(bind<EnumerateFn>("Enumerate")),
          configure_(bind<ConfigureFn>("Configure")),
          resolveHostName_(bind<ResolveFn>("ResolveHostName")),
          registerRemoteSubnets_(bind<TextFn>("RegisterRemoteSubnets")) {}

    std::uint32_t initialize() override { return initialize_(); }
    std::uint32_t uninitialize() override { return uninitialize_(); }
    std::uint32_t discover(const char* parameters) override { return discover_(parameters); }
    std::uint32_t enumerate(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize,
                            const char* filter) override {
        return enumerate_(buffer, bufferSize, neededSize, filter);
    }
    std::uint32_t configure(const char* device, const char* parameters) override {
        return configure_(device, parameters);
    }
    std::uint32_t resolveHostName(const char* hostName, char* buffer, std::uint32_t bufferSize,
                                  std::uint32_t* neededSize) override {
        return resolveHostName_(hostName, buffer, bufferSize, neededSize);
    }
    std::uint32_t registerRemoteSubnets(const char* parameters) override { return registerRemoteSubnets_(parameters); }
    std::string versionResource() override { return versionResourceOf(module_.get()); }
    // The plug-in's own rules on its own module: the brand of its file name selects the company
    // key, below which the shared area holds the key of the search. The paths end in a
    // backslash, which a key's name does not need.
    std::string storedSearchKey() override {
        std::string key = Localize::getRootPath(module_.get(), SettingsStore::kSharedArea) + SettingsStore::kSearchKeyPath;
        if (!key.empty() && key.back() == '\\') key.pop_back();
        return key;
    }

private:
    using VoidFn = std::uint32_t(WINAPI*)();
    using TextFn = std::uint32_t(WINAPI*)(const char*);
    using EnumerateFn = std::uint32_t(WINAPI*)(char*, std::uint32_t, std::uint32_t*, const char*);
    using ConfigureFn = std::uint32_t(WINAPI*)(const char*, const char*);
    using ResolveFn = std::uint32_t(WINAPI*)(const char*, char*, std::uint32_t, std::uint32_t*);

    template <typename Fn>
    Fn bind(const char* name) const {
        const Fn function = getProcAddressAs<Fn>(module_.get(), name);
        if (function == nullptr) {
            const DWORD code = ::GetLastError();
            throw CallFailure(std::string("GetProcAddress(") + name + ")", code);
        }
        return function;
    }

    OwnedModule module_;
    VoidFn initialize_;
    VoidFn uninitialize_;
    TextFn discover_;
    EnumerateFn enumerate_;
    ConfigureFn configure_;
    ResolveFn resolveHostName_;
    TextFn registerRemoteSubnets_;
};

// --- the live line ---

class ConsoleElapsedLine;

// The live line being drawn, so that a Ctrl-C message does not land in its middle.
std::mutex liveLineMutex;
ConsoleElapsedLine* liveLine = nullptr;

// The live line on a console's standard error: a thread rewrites "\rcvnt: LABEL 1.3 s" about
// every 100 ms; the destructor stops it and blanks the line. Only made when standard error is
// a terminal.
class ConsoleElapsedLine : public ElapsedLine {
public:
    explicit ConsoleElapsedLine(const std::string& label)
        : label_(label), start_(std::chrono::steady_clock::now()), thread_([this] { update(); }) {
        std::lock_guard<std::mutex> lock(liveLineMutex);
        liveLine = this;
    }
    ~ConsoleElapsedLine() override {
        {
            std::lock_guard<std::mutex> lock(liveLineMutex);
            if (liveLine == this) liveLine = nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
        write("\r" + std::string(drawnLength_, ' ') + "\r");
    }
    ConsoleElapsedLine(const ConsoleElapsedLine&) = delete;
    ConsoleElapsedLine& operator=(const ConsoleElapsedLine&) = delete;

    // Paused, the line is blank and not drawn; resumed, it is drawn again from the next update.
    void pause(bool paused) {
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = paused;
        if (paused) write("\r" + std::string(drawnLength_, ' ') + "\r");
    }

private:
    void update() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            draw();
            wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
        }
    }

    void draw() {
        if (paused_) return;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
        const long long tenths = elapsed.count() / 100;
        const std::string text =
            "cvnt: " + label_ + " " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
        write("\r" + text);
        if (text.size() > drawnLength_) drawnLength_ = text.size();
    }

    // One write per update, past the runtime's unbuffered stream (which hands a console one
    // byte at a time).
    static void write(const std::string& text) {
        std::fflush(stderr);
        _write(_fileno(stderr), text.data(), static_cast<unsigned>(text.size()));
    }

    const std::string label_;
    const std::chrono::steady_clock::time_point start_;
    std::size_t drawnLength_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool paused_ = false;
    std::thread thread_;
};

// The live line, if any, paused for the object's life.
class LiveLinePause {
public:
    LiveLinePause() : lock_(liveLineMutex) {
        if (liveLine != nullptr) liveLine->pause(true);
    }
    ~LiveLinePause() {
        if (liveLine != nullptr) liveLine->pause(false);
    }
    LiveLinePause(const LiveLinePause&) = delete;
    LiveLinePause& operator=(const LiveLinePause&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
};

// --- Ctrl-C ---

// The handler runs on a thread of its own that the system starts; it reaches the event here.
std::atomic<HANDLE> activeEvent{nullptr};

// Ctrl-C and Ctrl-Break of the console as a stop request: a console control handler sets a
// manual-reset event instead of letting the process end. The next one after that is left to
// the default handling, which ends the process, so that a user who does not want to wait for
// the running search can still leave at once. One object at a time; the destructor removes
// the handler.
class ConsoleStopRequest : public StopRequest {
public:
    ConsoleStopRequest() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        if (!event_) {
            const DWORD code = ::GetLastError();
            throw CallFailure("CreateEventA", code);
        }
        activeEvent = event_.get();
        if (!::SetConsoleCtrlHandler(&ConsoleStopRequest::onControl, TRUE)) {
            const DWORD code = ::GetLastError();
            activeEvent = nullptr;
            throw CallFailure("SetConsoleCtrlHandler", code);
        }
    }
    ~ConsoleStopRequest() override {
        ::SetConsoleCtrlHandler(&ConsoleStopRequest::onControl, FALSE);
        activeEvent = nullptr;
    }
    ConsoleStopRequest(const ConsoleStopRequest&) = delete;
    ConsoleStopRequest& operator=(const ConsoleStopRequest&) = delete;

    bool requested() override { return ::WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }
    bool waitFor(std::uint32_t milliseconds) override {
        return ::WaitForSingleObject(event_.get(), milliseconds) == WAIT_OBJECT_0;
    }

private:
    static BOOL WINAPI onControl(DWORD type) {
        if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
        const HANDLE event = activeEvent.load();
        if (event == nullptr) return FALSE;
        if (::WaitForSingleObject(event, 0) == WAIT_OBJECT_0) {
            // The second: the running search is not waited for.
            const LiveLinePause pause;
            std::cerr << commands::kInterruptedLine << std::flush;
            ::TerminateProcess(::GetCurrentProcess(), commands::kInterruptedStatus);
        }
        ::SetEvent(event);
        return TRUE;
    }

    OwnedHandle event_;  // CreateEvent answers null on failure
};

// Serialises the presses and the handler's replacement: held while onPress runs.
std::mutex interruptMutex;
std::function<void()>* activeInterrupt = nullptr;

// Ctrl-C and Ctrl-Break handed to a function of the program: a console control handler runs it
// on the thread that the system starts for the event, and tells the system that the event was
// handled, so that the default handling (ExitProcess) does not run. One object at a time.
class ConsoleInterruptHandler : public InterruptHandler {
public:
    explicit ConsoleInterruptHandler(std::function<void()> onPress) : onPress_(std::move(onPress)) {
        {
            std::lock_guard<std::mutex> lock(interruptMutex);
            activeInterrupt = &onPress_;
        }
        if (!::SetConsoleCtrlHandler(&ConsoleInterruptHandler::onControl, TRUE)) {
            const DWORD code = ::GetLastError();
            std::lock_guard<std::mutex> lock(interruptMutex);
            activeInterrupt = nullptr;
            throw CallFailure("SetConsoleCtrlHandler", code);
        }
    }
    ~ConsoleInterruptHandler() override {
        ::SetConsoleCtrlHandler(&ConsoleInterruptHandler::onControl, FALSE);
        std::lock_guard<std::mutex> lock(interruptMutex);  // a press being handled ends first
        activeInterrupt = nullptr;
    }
    ConsoleInterruptHandler(const ConsoleInterruptHandler&) = delete;
    ConsoleInterruptHandler& operator=(const ConsoleInterruptHandler&) = delete;

private:
    static BOOL WINAPI onControl(DWORD type) {
        if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
        std::lock_guard<std::mutex> lock(interruptMutex);
        if (activeInterrupt == nullptr) return FALSE;
        const LiveLinePause pause;
        (*activeInterrupt)();
        return TRUE;
    }

    std::function<void()> onPress_;
};

}  // namespace

// --- the platform ---

std::string WindowsPlatform::defaultPluginPath() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            const DWORD code = ::GetLastError();
            throw CallFailure("GetModuleFileNameA", code);
        }
        if (length < path.size()) {
            const std::string program(path.data(), length);
            return program.substr(0, program.find_last_of("\\/") + 1) + "cvntncf.dll";
        }
        path.resize(path.size() * 2);  // truncated
    }
}

std::unique_ptr<PluginApi> WindowsPlatform::loadPlugin(const std::string& path) {
    // A full path, so that a name without a folder means the file in the current folder and
    // not whatever the DLL search order finds.
    std::vector<char> full(MAX_PATH);
    DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    const bool resolved = length != 0 && length < full.size();
    return std::make_unique<PluginLibrary>(resolved ? std::string(full.data(), length) : path);
}

std::string WindowsPlatform::programVersionResource() { return versionResourceOf(::GetModuleHandleA(nullptr)); }

std::string WindowsPlatform::systemText(std::uint32_t code) {
    char text[1024];
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                          0, text, sizeof text, nullptr);
    return std::string(text, length);
}

std::unique_ptr<ElapsedLine> WindowsPlatform::startElapsedLine(const std::string& label) {
    if (!_isatty(_fileno(stderr))) return nullptr;
    return std::make_unique<ConsoleElapsedLine>(label);
}

std::unique_ptr<StopRequest> WindowsPlatform::watchForStop() { return std::make_unique<ConsoleStopRequest>(); }

std::unique_ptr<InterruptHandler> WindowsPlatform::handleInterrupts(std::function<void()> onPress) {
    return std::make_unique<ConsoleInterruptHandler>(std::move(onPress));
}

void WindowsPlatform::endProcess(int status) {
    // TerminateProcess of the own process does not return; the loop only satisfies the
    // compiler should it ever do.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
    for (;;) ::Sleep(INFINITE);
}

std::uint64_t WindowsPlatform::monotonicMilliseconds() { return ::GetTickCount64(); }

namespace {

// A UTF-8 path as UTF-16 for the wide file functions; a text that is not UTF-8 is read in the
// ANSI code page, as the command line gives it.
std::wstring widePath(const std::string& path) {
    for (const UINT codePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
        const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int length =
            ::MultiByteToWideChar(codePage, flags, path.data(), static_cast<int>(path.size()), nullptr, 0);
        if (length <= 0) continue;
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        ::MultiByteToWideChar(codePage, flags, path.data(), static_cast<int>(path.size()), &wide[0], length);
        return wide;
    }
    return std::wstring();
}

// Larger files are refused: a file of targets is a few megabytes at most.
constexpr LONGLONG kMaxFileBytes = 64ll << 20;

}  // namespace

bool WindowsPlatform::readFile(const std::string& path, std::string& content, std::uint32_t& code) {
    const std::wstring wide = widePath(path);
    const OwnedHandle file(nullIfInvalid(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file) {
        code = ::GetLastError();
        return false;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        code = ::GetLastError();
        return false;
    }
    if (size.QuadPart > kMaxFileBytes) {
        code = ERROR_FILE_TOO_LARGE;
        return false;
    }
    content.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), &content[done], static_cast<DWORD>(content.size() - done), &read, nullptr)) {
            code = ::GetLastError();
            return false;
        }
        if (read == 0) break;  // the file became shorter meanwhile
        done += read;
    }
    content.resize(done);
    return true;
}

std::uint32_t WindowsPlatform::readMachineText(const std::string& key, const std::string& name, std::string& text) {
    HKEY opened = nullptr;
    LSTATUS status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &opened);
    if (status != ERROR_SUCCESS) return static_cast<std::uint32_t>(status);
    const OwnedKey owned(opened);
    std::vector<char> buffer(256);
    for (;;) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(buffer.size());
        status = ::RegQueryValueExA(owned.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                    &size);
        if (status == ERROR_MORE_DATA) {
            buffer.resize(size + 1);
            continue;
        }
        if (status != ERROR_SUCCESS) return static_cast<std::uint32_t>(status);
        if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
        // The stored NUL, if the writer stored one, is no part of the text.
        text.assign(buffer.data(), std::min<std::size_t>(size, buffer.size()));
        while (!text.empty() && text.back() == '\0') text.pop_back();
        return 0;
    }
}

std::uint32_t WindowsPlatform::deleteMachineValue(const std::string& key, const std::string& name) {
    HKEY opened = nullptr;
    LSTATUS status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &opened);
    if (status != ERROR_SUCCESS) return static_cast<std::uint32_t>(status);
    const OwnedKey owned(opened);
    return static_cast<std::uint32_t>(::RegDeleteValueA(owned.get(), name.c_str()));
}

void WindowsPlatform::useBinaryOutput() {
    std::cout.flush();
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
