#include "PluginLibrary.h"

#include <atomic>

#include "Errors.h"
#include "WindowsSystem.h"
#include "export/common/LibraryLoader.h"
#include "os/ProcAddress.h"
#include "settings/Localize.h"
#include "settings/SettingsStore.h"

namespace {

std::atomic<PluginLibrary::LoadFunction> theLoadFunction(&::LoadLibraryExW);

// `path` is a full path. Its dependencies are searched in its own folder and in the system
// folder only, never in the current folder or along PATH. Systems without the
// LOAD_LIBRARY_SEARCH flags (before KB2533623) refuse them with 87: then the search of a
// full-path load, which looks in the library's folder first. The plug-in's own loader gives the
// path the prefix that Windows needs at MAX_PATH and beyond.
HMODULE loadLibrary(const std::string& path) {
    const std::wstring wide = windowsSystem::wideOf(path);
    const PluginLibrary::LoadFunction load = theLoadFunction.load();
    HMODULE module =
        LibraryLoader::loadByPath(load, wide, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER) {
        module = LibraryLoader::loadByPath(load, wide, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (module == nullptr) {
        const DWORD code = ::GetLastError();
        throw CallFailure("LoadLibraryExW(" + path + ")", code, std::string(), path);
    }
    return module;
}

}  // namespace

PluginLibrary::LoadFunction PluginLibrary::replaceLoadFunction(LoadFunction function) {
    return theLoadFunction.exchange(function);
}

std::string PluginLibrary::defaultPath() {
    const std::string program = windowsSystem::programPath();
    return program.substr(0, program.find_last_of("\\/") + 1) + "cvntncf.dll";
}

template <typename Fn>
Fn PluginLibrary::bind(const char* name) const {
    const Fn function = getProcAddressAs<Fn>(module_.get(), name);
    if (function == nullptr) {
        const DWORD code = ::GetLastError();
        throw CallFailure(std::string("GetProcAddress(") + name + ")", code);
    }
    return function;
}

// A full path, so that a name without a folder means the file in the current folder and not
// whatever the DLL search order finds.
PluginLibrary::PluginLibrary(const std::string& path)
    : module_(loadLibrary(windowsSystem::fullPath(path))),
      initialize_(bind<VoidFn>("Initialize")),
      uninitialize_(bind<VoidFn>("Uninitialize")),
      discover_(bind<TextFn>("Discover")),
      enumerate_(bind<EnumerateFn>("Enumerate")),
      configure_(bind<ConfigureFn>("Configure")),
      resolveHostName_(bind<ResolveFn>("ResolveHostName")),
      registerRemoteSubnets_(bind<TextFn>("RegisterRemoteSubnets")),
      reportLastSearch_(getProcAddressAs<ReportFn>(module_.get(), "ReportLastSearch")) {}

std::string PluginLibrary::versionResource() { return windowsSystem::versionResource(module_.get()); }

// The plug-in's own rules on its own module: the brand of its file name selects the company
// key, below which the shared area holds the key of the search. The paths end in a backslash,
// which a key's name does not need.
std::string PluginLibrary::storedSearchKey() {
    std::string key = Localize::getRootPath(module_.get(), SettingsStore::kSharedArea) + SettingsStore::kSearchKeyPath;
    if (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}
