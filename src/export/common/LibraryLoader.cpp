#include "export/common/LibraryLoader.h"

#include <atomic>

namespace {

constexpr DWORD kPathBuffer = 261;

std::atomic<LibraryLoader::LoadFunction> theLoadFunction(&::LoadLibraryExA);

// With a trailing backslash; empty when the folder cannot be read.
std::string systemFolder() {
    char path[kPathBuffer] = {};
    const UINT length = ::GetSystemDirectoryA(path, kPathBuffer);
    if (length == 0 || length >= kPathBuffer) return std::string();
    return std::string(path, length) + "\\";
}

std::string hostProgramFolder() {
    char path[kPathBuffer] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, kPathBuffer);
    if (length == 0 || length >= kPathBuffer) return std::string();
    const std::string full(path, length);
    const std::size_t slash = full.find_last_of('\\');
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

LibraryLoader::Request inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return LibraryLoader::Request{std::string(), 0};
    return LibraryLoader::Request{folder + name, LOAD_WITH_ALTERED_SEARCH_PATH};
}

}  // namespace

HMODULE LibraryLoader::loadSystemLibrary(const std::string& name) { return load(systemFolderRequest(name, hasSearchFlags())); }

HMODULE LibraryLoader::loadBesideHostProgram(const std::string& name) {
    return load(hostProgramFolderRequest(name, hasSearchFlags()));
}

HMODULE LibraryLoader::loadFromPath(const std::string& path) { return load(Request{path, LOAD_WITH_ALTERED_SEARCH_PATH}); }

LibraryLoader::Request LibraryLoader::systemFolderRequest(const std::string& name, bool searchFlags) {
    if (searchFlags) return Request{name, LOAD_LIBRARY_SEARCH_SYSTEM32};
    return inFolder(systemFolder(), name);
}

LibraryLoader::Request LibraryLoader::hostProgramFolderRequest(const std::string& name, bool searchFlags) {
    if (searchFlags) return Request{name, LOAD_LIBRARY_SEARCH_APPLICATION_DIR};
    return inFolder(hostProgramFolder(), name);
}

bool LibraryLoader::hasSearchFlags() {
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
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
