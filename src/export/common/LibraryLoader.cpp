#include "export/common/LibraryLoader.h"

#include <atomic>
#include <vector>

#include "export/common/AnsiText.h"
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

LibraryLoader::Request LibraryLoader::systemFolderRequest(const std::string& name, bool searchFlags) {
    if (searchFlags) return Request{AnsiText::toWide(name), LOAD_LIBRARY_SEARCH_SYSTEM32};
    return inFolder(systemFolder(), name);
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

// A request without a file would be a bare name, searched along the whole search order: refused.
HMODULE LibraryLoader::load(const Request& request) {
    if (request.file.empty()) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return theLoadFunction.load()(request.file.c_str(), nullptr, request.flags);
}
