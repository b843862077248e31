#include "WindowsPlatform.h"

#include "ConsoleCodePage.h"

#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cwchar>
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

// --- text: the portable code's strings are UTF-8, the system's file names UTF-16 ---

// The UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string utf8Of(const wchar_t* text, std::size_t length) {
    if (length == 0) return std::string();
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string converted(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), converted.data(), size, nullptr, nullptr);
    return converted;
}

// The UTF-16 of UTF-8 text; an invalid byte becomes U+FFFD.
std::wstring wideOf(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), size);
    return converted;
}

// Memory that the system allocated with LocalAlloc for the caller (CommandLineToArgvW,
// FormatMessage's FORMAT_MESSAGE_ALLOCATE_BUFFER).
void freeLocal(void* memory) noexcept { ::LocalFree(memory); }
using OwnedLocal = unique_any<void*, &freeLocal>;

// Whether a standard handle is a console: GetConsoleMode succeeds only for a console handle.
// _isatty is not enough: it is true for every character device, NUL and printers too.
bool isConsole(DWORD standardHandle) {
    DWORD mode = 0;
    const HANDLE handle = ::GetStdHandle(standardHandle);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// --- the plug-in DLL ---

// `path` is a full path. Its dependencies are searched in its own folder and in the system
// folder only, never in the current folder or along PATH. Systems without the
// LOAD_LIBRARY_SEARCH flags (before KB2533623) refuse them with 87: then the search of a
// full-path load, which looks in the library's folder first.
HMODULE loadLibrary(const std::string& path) {
    const std::wstring wide = wideOf(path);
    HMODULE module =
        ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER) {
        module = ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (module == nullptr) {
        const DWORD code = ::GetLastError();
        throw CallFailure("LoadLibraryExW(" + path + ")", code, std::string(), path);
    }
    return module;
}

// A resource stays mapped while its module is loaded; LoadResource needs no release. The ids
// are those of winver.h (VS_VERSION_INFO, RT_VERSION), which WIN32_LEAN_AND_MEAN may leave out.
std::string versionResourceOf(HMODULE module) {
    constexpr WORD kVersionInfoId = 1;
    constexpr WORD kVersionResourceType = 16;
    const HRSRC found =
        ::FindResourceW(module, MAKEINTRESOURCEW(kVersionInfoId), MAKEINTRESOURCEW(kVersionResourceType));
    if (found == nullptr) return std::string();
    const HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) return std::string();
    return std::string(static_cast<const char*>(data), size);
}

// The plug-in DLL loaded with LoadLibraryExW, its seven exports bound by name with
// GetProcAddress. The constructor throws CallFailure naming the call that failed, so an
// object that exists has every export of the service; the report's export is bound where the
// plug-in has it (an older one has not).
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
          registerRemoteSubnets_(bind<TextFn>("RegisterRemoteSubnets")),
          reportLastSearch_(getProcAddressAs<ReportFn>(module_.get(), "ReportLastSearch")) {}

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
    std::uint32_t reportLastSearch(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize) override {
        return reportLastSearch_ != nullptr ? reportLastSearch_(buffer, bufferSize, neededSize)
                                            : std::uint32_t{ERROR_PROC_NOT_FOUND};
    }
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
    using ReportFn = std::uint32_t(WINAPI*)(char*, std::uint32_t, std::uint32_t*);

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
    ReportFn reportLastSearch_;  // null when the plug-in has no report
};

// --- standard error, shared by three threads ---

// The main thread writes messages, the live line's thread redraws its line and the console
// control handler's thread writes the stop notice. The lock keeps the two last whole and lets
// the notice blank the live line before it (liveWidth: the widest live text drawn since the
// line was last blanked), so that the next redraw starts on a line of its own.
struct SharedErrorStream {
    std::mutex mutex;
    std::size_t liveWidth = 0;
};

SharedErrorStream& errorStream() {
    static SharedErrorStream stream;
    return stream;
}

// One write, past the runtime's unbuffered stream (which hands a console one byte at a time).
// The caller holds errorStream().mutex.
void writeError(const std::string& text) {
    std::fflush(stderr);
    _write(_fileno(stderr), text.data(), static_cast<unsigned>(text.size()));
}

// --- the live line ---

class ConsoleElapsedLine;

// The live line being drawn, so that a Ctrl-C message does not land in its middle.
std::mutex liveLineMutex;
ConsoleElapsedLine* liveLine = nullptr;

// The live line on a console's standard error: a thread rewrites "\rcvnt: LABEL 1.3 s" about
// every 100 ms; the destructor stops it and blanks the line. Only made when standard error is
// a console.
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
        SharedErrorStream& stream = errorStream();
        const std::lock_guard<std::mutex> lock(stream.mutex);
        writeError("\r" + std::string(stream.liveWidth, ' ') + "\r");
        stream.liveWidth = 0;
    }
    ConsoleElapsedLine(const ConsoleElapsedLine&) = delete;
    ConsoleElapsedLine& operator=(const ConsoleElapsedLine&) = delete;

    // Paused, the line is blank and not drawn; resumed, it is drawn again from the next update.
    void pause(bool paused) {
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = paused;
        if (!paused) return;
        SharedErrorStream& stream = errorStream();
        const std::lock_guard<std::mutex> streamLock(stream.mutex);
        writeError("\r" + std::string(stream.liveWidth, ' ') + "\r");
        stream.liveWidth = 0;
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
        SharedErrorStream& stream = errorStream();
        const std::lock_guard<std::mutex> lock(stream.mutex);
        writeError("\r" + text);
        if (text.size() > stream.liveWidth) stream.liveWidth = text.size();
    }

    const std::string label_;
    const std::chrono::steady_clock::time_point start_;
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

// The handler runs on a thread of its own that the system starts; it reaches the event and
// the notice here.
std::atomic<HANDLE> activeEvent{nullptr};
std::mutex noticeMutex;
std::string activeNotice;  // under noticeMutex

// Ctrl-C and Ctrl-Break of the console as a stop request: a console control handler sets a
// manual-reset event instead of letting the process end. The next one after that ends the
// process at once with the interrupted status, so that a user who does not want to wait for
// the running search can still leave. One object at a time; the destructor removes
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
    void setNotice(const std::string& line) override {
        const std::lock_guard<std::mutex> lock(noticeMutex);
        activeNotice = line;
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
            ConsoleCodePage::restore();
            ::TerminateProcess(::GetCurrentProcess(), commands::kInterruptedStatus);
        }
        ::SetEvent(event);
        announce();
        return TRUE;
    }

    // The notice on a line of its own, at once: the main thread may be inside a search that
    // runs for seconds yet. The live line is blanked first and drawn again below it.
    static void announce() {
        std::string notice;
        {
            const std::lock_guard<std::mutex> lock(noticeMutex);
            notice = activeNotice;
        }
        if (notice.empty()) return;
        SharedErrorStream& stream = errorStream();
        const std::lock_guard<std::mutex> lock(stream.mutex);
        if (notice.size() < stream.liveWidth) notice.append(stream.liveWidth - notice.size(), ' ');
        writeError((stream.liveWidth != 0 ? "\r" : "") + notice + "\n");
        stream.liveWidth = 0;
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

std::vector<std::string> WindowsPlatform::commandLineArguments() {
    // The wide command line, not main's argv: that is in the ANSI code page, where a character
    // outside it (a folder name, a filter value) has become '?'.
    int count = 0;
    LPWSTR* const words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr) {
        const DWORD code = ::GetLastError();
        throw CallFailure("CommandLineToArgvW", code);
    }
    const OwnedLocal owner(words);
    std::vector<std::string> arguments;
    for (int index = 1; index < count; ++index) arguments.push_back(utf8Of(words[index], std::wcslen(words[index])));
    return arguments;
}

std::string WindowsPlatform::defaultPluginPath() {
    // A path may be longer than MAX_PATH (a long-path-aware program): the buffer grows until
    // the name fits, which GetModuleFileNameW shows by a length below the buffer's.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            const DWORD code = ::GetLastError();
            throw CallFailure("GetModuleFileNameW", code);
        }
        if (length < path.size()) {
            const std::string program = utf8Of(path.data(), length);
            return program.substr(0, program.find_last_of("\\/") + 1) + "cvntncf.dll";
        }
        if (path.size() >= 32768) throw CallFailure("GetModuleFileNameW", ERROR_INSUFFICIENT_BUFFER);
        path.resize(path.size() * 2);  // truncated
    }
}

std::unique_ptr<PluginApi> WindowsPlatform::loadPlugin(const std::string& path) {
    // A full path, so that a name without a folder means the file in the current folder and
    // not whatever the DLL search order finds.
    const std::wstring wide = wideOf(path);
    std::vector<wchar_t> full(MAX_PATH);
    DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    const bool resolved = length != 0 && length < full.size();
    return std::make_unique<PluginLibrary>(resolved ? utf8Of(full.data(), length) : path);
}

std::string WindowsPlatform::programVersionResource() { return versionResourceOf(::GetModuleHandleW(nullptr)); }

std::string WindowsPlatform::systemText(std::uint32_t code) {
    // Inserts are left as they are and filled by the portable code (errors::systemMessage):
    // without FORMAT_MESSAGE_IGNORE_INSERTS a text with %1 would read arguments that are not
    // there. UTF-16, so that the text reaches the UTF-8 console whatever the ANSI code page.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const OwnedLocal owner(text);
    return length == 0 || text == nullptr ? std::string() : utf8Of(text, length);
}

std::unique_ptr<ElapsedLine> WindowsPlatform::startElapsedLine(const std::string& label) {
    if (!isConsole(STD_ERROR_HANDLE)) return nullptr;
    return std::make_unique<ConsoleElapsedLine>(label);
}

std::unique_ptr<StopRequest> WindowsPlatform::watchForStop() { return std::make_unique<ConsoleStopRequest>(); }

std::unique_ptr<InterruptHandler> WindowsPlatform::handleInterrupts(std::function<void()> onPress) {
    return std::make_unique<ConsoleInterruptHandler>(std::move(onPress));
}

void WindowsPlatform::endProcess(int status) {
    // No destructor runs after this: the console gets its own code page back first.
    ConsoleCodePage::restore();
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

bool WindowsPlatform::writeFile(const std::string& path, const std::string& content, std::uint32_t& code) {
    const std::wstring wide = widePath(path);
    {
        const OwnedHandle file(nullIfInvalid(
            ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
        if (!file) {
            code = ::GetLastError();
            return false;
        }
        // WriteFile takes at most 4 GiB a call; a few megabytes a call keeps a slow share answering.
        constexpr std::size_t kChunk = 4u << 20;
        std::size_t done = 0;
        while (done < content.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min(content.size() - done, kChunk));
            DWORD written = 0;
            if (!::WriteFile(file.get(), content.data() + done, chunk, &written, nullptr)) {
                code = ::GetLastError();
                break;
            }
            if (written == 0) {
                code = ERROR_WRITE_FAULT;
                break;
            }
            done += written;
        }
        if (done == content.size()) return true;
    }
    // Closed, so that it can go: half a workbook is no workbook.
    ::DeleteFileW(wide.c_str());
    return false;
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

bool WindowsPlatform::outputIsConsole() { return isConsole(STD_OUTPUT_HANDLE); }

WallTime WindowsPlatform::now() {
    // FILETIME counts 100 ns from 1601-01-01 UTC, 11644473600 s before 1970. The local offset is
    // the one in force now, daylight saving time included (FileTimeToLocalFileTime).
    constexpr std::int64_t kTicksPerMillisecond = 10000;
    constexpr std::int64_t kEpochDifferenceMs = 11644473600000;
    FILETIME utc{};
    ::GetSystemTimeAsFileTime(&utc);
    FILETIME local = utc;
    ::FileTimeToLocalFileTime(&utc, &local);
    auto milliseconds = [](const FILETIME& time) {
        const std::uint64_t ticks = (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        return static_cast<std::int64_t>(ticks / kTicksPerMillisecond);
    };
    WallTime time;
    time.utcMilliseconds = milliseconds(utc) - kEpochDifferenceMs;
    time.localOffsetMinutes = static_cast<std::int32_t>((milliseconds(local) - milliseconds(utc)) / 60000);
    return time;
}

std::size_t WindowsPlatform::consoleWidth() {
    // Fails for a handle that is not a console screen buffer: a file or a pipe.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
    // The visible window, not the buffer, which may be wider. A line that fills the last column
    // moves the cursor on by itself, and its line break would add an empty line.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 1 ? static_cast<std::size_t>(columns - 1) : 1;
}
