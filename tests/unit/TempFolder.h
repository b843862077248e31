#pragma once
// A folder of one test's own under the temporary folder, emptied and removed at its end, and
// the folder of the test executable, where the build puts the stand-in libraries.

#include <windows.h>

#include <string>

#include "os/OwnedHandle.h"
#include "os/OwnedModule.h"
#include "os/unique_any.h"

inline std::string executableFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string full(path, length);
    return full.substr(0, full.find_last_of('\\') + 1);
}

// A search of FindFirstFileA, ended with FindClose.
using OwnedFileSearch = unique_any<HANDLE, &::FindClose>;

class TempFolder {
public:
    explicit TempFolder(const std::string& tag) {
        static int made = 0;
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + "cvnt-" + tag + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(++made) + "\\";
        ::CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        {
            WIN32_FIND_DATAA found = {};
            const OwnedFileSearch search(nullIfInvalid(::FindFirstFileA((path_ + "*").c_str(), &found)));
            if (search) {
                do {
                    ::DeleteFileA((path_ + found.cFileName).c_str());
                } while (::FindNextFileA(search.get(), &found));
            }
        }  // the search ends before its folder goes
        ::RemoveDirectoryA(path_.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending in a backslash.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }
    // Copies `from` (a full path) into the folder as `name`; false when it could not.
    bool copy(const std::string& from, const std::string& name) const {
        return ::CopyFileA(from.c_str(), (path_ + name).c_str(), FALSE) != 0;
    }

private:
    std::string path_;
};

// A library loaded by full path, freed at the end of its owner's scope.
inline OwnedModule loadModule(const std::string& path) { return OwnedModule(::LoadLibraryA(path.c_str())); }
