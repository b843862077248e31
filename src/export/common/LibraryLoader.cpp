#include "export/common/LibraryLoader.h"

#include <atomic>
#include <vector>

#include "export/common/AnsiText.h"
#include "export/common/LongPath.h"
#include "export/common/ModuleFileName.h"

namespace {

std::atomic<LibraryLoader::LoadFunction> theLoadFunction(&::LoadLibraryExW);

// With a trailing backslash; empty when the folder cannot be read.
std::wstring systemFolder() {
    const UINT needed = ::GetSystemDirectoryW(nullptr, 0);
    if (needed == 0) return std::wstring();
    std::vector<wchar_t> path(needed);
    const UINT length = ::GetSystemDirectoryW(path.data(), needed);
    if (length == 0 || length >= needed) return std::wstring();
    return std::wstring(path.data(), length) + L"\\";
}

std::wstring hostProgramFolder() {
    std::wstring path;
    if (!ModuleFileName::of(nullptr, path)) return std::wstring();
    return ModuleFileName::folderOf(path);
}

// GetFullPathNameW's full path (the current folder for a relative path, '/' as a backslash,
// "." and ".." resolved); empty, with its error as the last error, when it fails.
std::wstring fullPathOf(const std::wstring& path) {
    // The size asked for first may be too small when the current folder changes meanwhile.
    std::vector<wchar_t> full(MAX_PATH);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return std::wstring();
        if (length < full.size()) return std::wstring(full.data(), length);
        full.resize(length);
    }
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::wstring();
}

// Without the search flags there is nothing better than the full path: its imports are then
// looked for in its folder first, but after that along the standard order.
LibraryLoader::Request inFolder(const std::wstring& folder, const std::string& name) {
    if (folder.empty()) return LibraryLoader::Request{std::wstring(), 0};
    return LibraryLoader::Request{folder + AnsiText::toWide(name), LOAD_WITH_ALTERED_SEARCH_PATH};
}

}  // namespace

HMODULE LibraryLoader::loadSystemLibrary(const std::string& name) { return load(systemFolderRequest(name, hasSearchFlags())); }

HMODULE LibraryLoader::loadBesideHostProgram(const std::string& name) {
    return load(hostProgramFolderRequest(name, hasSearchFlags()));
}

HMODULE LibraryLoader::loadFromPath(const std::wstring& path) { return load(pathRequest(path, hasSearchFlags())); }

// By the full path in the system folder, with or without the flags: the loader resolves a bare
// name to any loaded module of that name, whatever its folder. Should the folder be unreadable,
// the flag alone still keeps the search in the system folder.
LibraryLoader::Request LibraryLoader::systemFolderRequest(const std::string& name, bool searchFlags) {
    if (!searchFlags) return inFolder(systemFolder(), name);
    return Request{systemFolder() + AnsiText::toWide(name), LOAD_LIBRARY_SEARCH_SYSTEM32};
}

bool LibraryLoader::isSystemFoldersCopy(HMODULE module, const std::string& name) {
    const std::wstring folder = systemFolder();
    std::wstring path;
    if (folder.empty() || !ModuleFileName::of(module, path)) return false;
    const std::wstring found = fullPathOf(LongPath::unprefixed(path));
    const std::wstring system = fullPathOf(folder + AnsiText::toWide(name));
    if (found.empty() || system.empty()) return false;
    return ::CompareStringOrdinal(found.c_str(), static_cast<int>(found.size()), system.c_str(),
                                  static_cast<int>(system.size()), TRUE) == CSTR_EQUAL;
}

// LOAD_LIBRARY_SEARCH_APPLICATION_DIR alone would look for the library's imports in the host
// program's folder only.
LibraryLoader::Request LibraryLoader::hostProgramFolderRequest(const std::string& name, bool searchFlags) {
    if (searchFlags) return Request{AnsiText::toWide(name), LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32};
    return inFolder(hostProgramFolder(), name);
}

// LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR takes the folder of the full path for the imports.
// LOAD_WITH_ALTERED_SEARCH_PATH, which the flags replace, would look for them in the current
// folder and along PATH as well.
LibraryLoader::Request LibraryLoader::pathRequest(const std::wstring& path, bool searchFlags) {
    if (searchFlags) return Request{path, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32};
    return Request{path, LOAD_WITH_ALTERED_SEARCH_PATH};
}

bool LibraryLoader::hasSearchFlags() {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr && ::GetProcAddress(kernel, "AddDllDirectory") != nullptr;
}

LibraryLoader::LoadFunction LibraryLoader::replaceLoadFunction(LoadFunction function) {
    return theLoadFunction.exchange(function);
}

std::wstring LibraryLoader::loadablePath(const std::wstring& path) {
    if (LongPath::hasPrefix(path)) return path;
    const std::wstring full = fullPathOf(path);
    return full.empty() ? full : LongPath::extended(full);
}

// Windows has been seen to refuse unprefixed paths somewhat shorter than MAX_PATH too (the
// loader adds to the name it is given), so a 206 is answered with the prefix whatever the length.
HMODULE LibraryLoader::loadByPath(LoadFunction load, const std::wstring& path, DWORD flags) {
    const std::wstring loadable = loadablePath(path);
    if (loadable.empty()) return nullptr;
    HMODULE module = load(loadable.c_str(), nullptr, flags);
    if (module == nullptr && ::GetLastError() == ERROR_FILENAME_EXCED_RANGE && !LongPath::hasPrefix(loadable)) {
        const std::wstring prefixed = LongPath::prefixed(loadable);
        if (prefixed != loadable) module = load(prefixed.c_str(), nullptr, flags);
    }
    return module;
}

// A request without a file would be a bare name, searched along the whole search order: refused.
// A file with a folder goes by its loadable path.
HMODULE LibraryLoader::load(const Request& request) {
    if (request.file.empty()) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const LoadFunction function = theLoadFunction.load();
    if (request.file.find_first_of(L"\\/") == std::wstring::npos) {
        return function(request.file.c_str(), nullptr, request.flags);
    }
    return loadByPath(function, request.file, request.flags);
}
