#pragma once

#include <windows.h>

#include <string>

// Where the plug-in's libraries are looked for. The plug-in runs inside a service of high rights
// that may have been started from any folder, so neither a library nor any library it imports
// is ever looked for in the current folder or along PATH, where anyone may have put a file of
// that name. Libraries are loaded by UTF-16 names and paths (LoadLibraryExW): a folder may have a
// name that the ANSI code page cannot write, and a path may be longer than MAX_PATH (LongPath).
class LibraryLoader {
public:
    // The function that does the loading, LoadLibraryExW's signature. Replaceable for tests.
    using LoadFunction = HMODULE(WINAPI*)(LPCWSTR file, HANDLE reserved, DWORD flags);

    // One call of the load function.
    struct Request {
        std::wstring file;
        DWORD flags;
    };

    // A library of the system ("ws2_32.dll"), from the system folder only, by its full path
    // there: a library of that name loaded from another folder is never taken for it (a bare
    // name would find any loaded module of the name). `name` is 8-bit text.
    static HMODULE loadSystemLibrary(const std::string& name);
    // Whether `module` is the library `name` of the system folder: its full path, in canonical
    // form (GetFullPathNameW, without an extended-length prefix) and compared with the case
    // ignored, as the file system compares names, is the system folder's path of that name.
    // False when either path cannot be read.
    static bool isSystemFoldersCopy(HMODULE module, const std::string& name);
    // A library from the folder of the host program (the process's executable); its imports come
    // from there or from the system folder.
    static HMODULE loadBesideHostProgram(const std::string& name);
    // A library by its full path; its imports come from its own folder or from the system folder.
    static HMODULE loadFromPath(const std::wstring& path);

    // The requests behind the three loads above. With the search flags of LoadLibraryExW (from
    // Windows 8 on, and on Windows 7 with its loader update) each names the folders to search,
    // for the library and for every library it imports; the system folder is always among them,
    // because a library of the system that is no known DLL is looked for there, and with one
    // folder alone it would not be found (126). Without the flags the library goes by its full
    // path, and an empty file means that the folder could not be read.
    static Request systemFolderRequest(const std::string& name, bool searchFlags);
    static Request hostProgramFolderRequest(const std::string& name, bool searchFlags);
    static Request pathRequest(const std::wstring& path, bool searchFlags);
    // Whether this system's LoadLibraryExW knows the search flags (AddDllDirectory comes with them).
    static bool hasSearchFlags();

    // Makes every later load go through `function`; returns the function used before.
    static LoadFunction replaceLoadFunction(LoadFunction function);

    // `path` as LoadLibraryExW takes it at any length: made full by GetFullPathNameW (a relative
    // path from the current folder, '/' read as a backslash, "." and ".." resolved), then with the
    // prefix of LongPath::extended. A path with a prefix already is taken as it is. Empty, with
    // GetFullPathNameW's error as the last error, when it cannot be made full.
    static std::wstring loadablePath(const std::wstring& path);
    // Loads the library at `path` (a file name with a folder) with `flags` through `load`: by
    // its loadable path, and, when that had no prefix and the load fails with 206
    // (ERROR_FILENAME_EXCED_RANGE), once more with the prefix. Null, with the load's error as
    // the last error, on failure. Also for a loader of its own (cvnt's).
    static HMODULE loadByPath(LoadFunction load, const std::wstring& path, DWORD flags);

private:
    static HMODULE load(const Request& request);
};
