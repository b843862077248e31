#include "WindowsSystem.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

#include "Errors.h"
#include "net/Win32Exception.h"
#include "os/OwnedHandle.h"
#include "os/OwnedKey.h"
#include "os/RegistryKey.h"

namespace {

// Memory that the system allocated with LocalAlloc for the caller (CommandLineToArgvW,
// FormatMessage's FORMAT_MESSAGE_ALLOCATE_BUFFER).
void freeLocal(void* memory) noexcept { ::LocalFree(memory); }
using OwnedLocal = unique_any<void*, &freeLocal>;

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

namespace windowsSystem {

// --- text: the portable code's strings are UTF-8, the system's file names UTF-16 ---

std::string utf8Of(const wchar_t* text, std::size_t length) {
    if (length == 0) return std::string();
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string converted(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), converted.data(), size, nullptr, nullptr);
    return converted;
}

std::wstring wideOf(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), size);
    return converted;
}

// --- the program ---

std::vector<std::string> commandLineArguments() {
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

std::string programPath() {
    // A path may be longer than MAX_PATH (a long-path-aware program): the buffer grows until
    // the name fits, which GetModuleFileNameW shows by a length below the buffer's.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            const DWORD code = ::GetLastError();
            throw CallFailure("GetModuleFileNameW", code);
        }
        if (length < path.size()) return utf8Of(path.data(), length);
        if (path.size() >= 32768) throw CallFailure("GetModuleFileNameW", ERROR_INSUFFICIENT_BUFFER);
        path.resize(path.size() * 2);  // truncated
    }
}

std::string fullPath(const std::string& path) {
    const std::wstring wide = wideOf(path);
    std::vector<wchar_t> full(MAX_PATH);
    DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    const bool resolved = length != 0 && length < full.size();
    return resolved ? utf8Of(full.data(), length) : path;
}

// --- resources and messages ---

// A resource stays mapped while its module is loaded; LoadResource needs no release. The ids
// are those of winver.h (VS_VERSION_INFO, RT_VERSION), which WIN32_LEAN_AND_MEAN may leave out.
std::string versionResource(HMODULE module) {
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

std::string systemText(std::uint32_t code) {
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

// --- files ---

bool readFile(const std::string& path, std::string& content, std::uint32_t& code) {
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

bool writeFile(const std::string& path, const std::string& content, std::uint32_t& code) {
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

// --- the registry ---

namespace {

// The key `key` below HKEY_LOCAL_MACHINE opened with `access` only, or the registry's code.
std::uint32_t openMachineKey(const std::string& key, std::uint32_t access, OwnedKey& opened) {
    try {
        opened = RegistryKey::regOpenKeyEx(HKEY_LOCAL_MACHINE, key, access);
        return 0;
    } catch (const Win32Exception& failure) {
        return failure.getCode();
    }
}

}  // namespace

std::uint32_t readMachineText(const std::string& key, const std::string& name, std::string& text) {
    OwnedKey opened;
    if (const std::uint32_t code = openMachineKey(key, KEY_QUERY_VALUE, opened)) return code;
    std::vector<char> buffer(256);
    for (;;) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(buffer.size());
        const LSTATUS status = ::RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type,
                                                  reinterpret_cast<BYTE*>(buffer.data()), &size);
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

std::uint32_t deleteMachineValue(const std::string& key, const std::string& name) {
    OwnedKey opened;
    if (const std::uint32_t code = openMachineKey(key, KEY_SET_VALUE, opened)) return code;
    return static_cast<std::uint32_t>(::RegDeleteValueA(opened.get(), name.c_str()));
}

// --- the clocks ---

WallTime now() {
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

std::uint64_t monotonicMilliseconds() { return ::GetTickCount64(); }

}  // namespace windowsSystem
