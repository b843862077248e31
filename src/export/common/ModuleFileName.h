#pragma once

#include <windows.h>

#include <string>

// The full path of a loaded module, of any length, as GetModuleFileNameW reports it. A module
// may lie deeper than MAX_PATH (a long-path-aware host, or a path given as "\\?\..."), so the
// buffer grows until the whole path fits; an 8-bit buffer of 260 characters would cut it
// without notice.
class ModuleFileName {
public:
    // GetModuleFileNameW's signature. Replaceable for tests.
    using QueryFunction = DWORD(WINAPI*)(HMODULE module, LPWSTR buffer, DWORD size);

    // The longest path the system can name (UNICODE_STRING counts bytes in 16 bits), with its NUL.
    static constexpr DWORD kLongestPath = 32768;

    // The full path of `module` (null: the process's executable). False, with the system's error
    // as the calling thread's last error, when the system cannot give it.
    static bool of(HMODULE module, std::wstring& path);
    // The folder of a full path, with its trailing backslash; empty when the path has none.
    static std::wstring folderOf(const std::wstring& path);
    // The part after the last backslash; all of it when there is none.
    static std::wstring nameOf(const std::wstring& path);

    // Makes every later query go through `function`; returns the function used before.
    static QueryFunction replaceQueryFunction(QueryFunction function);
};
