#pragma once

#include <windows.h>

#include <string>

// Where the plug-in's libraries are looked for. The plug-in runs inside a service of high rights
// that may have been started from any folder, so a library is never looked for in the current
// folder or along PATH, where anyone may have put a file of that name.
class LibraryLoader {
public:
    // The function that does the loading, LoadLibraryExA's signature. Replaceable for tests.
    using LoadFunction = HMODULE(WINAPI*)(LPCSTR file, HANDLE reserved, DWORD flags);

    // One call of the load function.
    struct Request {
        std::string file;
        DWORD flags;
    };

    // A library of the system ("ws2_32.dll"), from the system folder only.
    static HMODULE loadSystemLibrary(const std::string& name);
    // A library from the folder of the host program (the process's executable) only.
    static HMODULE loadBesideHostProgram(const std::string& name);
    // A library by its full path; its own dependencies are looked for in its folder first.
    static HMODULE loadFromPath(const std::string& path);

    // The requests behind the two searches above. With the search flags of LoadLibraryExA (from
    // Windows 8 on, and on Windows 7 with its loader update) the name goes with the flag of that
    // one folder; without them the folder is written out, and an empty file means the folder
    // could not be read.
    static Request systemFolderRequest(const std::string& name, bool searchFlags);
    static Request hostProgramFolderRequest(const std::string& name, bool searchFlags);
    // Whether this system's LoadLibraryExA knows the search flags (AddDllDirectory comes with them).
    static bool hasSearchFlags();

    // Makes every later load go through `function`; returns the function used before.
    static LoadFunction replaceLoadFunction(LoadFunction function);

private:
    static HMODULE load(const Request& request);
};
