#pragma once
// Loads the plug-in DLL that sits beside the test executable, by full path, and binds its
// exports by name, the way the communication service does.

#include <windows.h>

#include <cstdint>
#include <string>

#include "os/OwnedModule.h"
#include "os/ProcAddress.h"

class PluginLibrary {
public:
    using InitializeFn = std::uint32_t(WINAPI*)();
    using DiscoverFn = std::uint32_t(WINAPI*)(const char*);
    using EnumerateFn = std::uint32_t(WINAPI*)(char*, std::uint32_t, std::uint32_t*, const char*);
    using ConfigureFn = std::uint32_t(WINAPI*)(const char*, const char*);
    using ResolveHostNameFn = std::uint32_t(WINAPI*)(const char*, char*, std::uint32_t, std::uint32_t*);
    using ReportFn = std::uint32_t(WINAPI*)(char*, std::uint32_t, std::uint32_t*);

    PluginLibrary() {
        wchar_t path[4096] = {};
        ::GetModuleFileNameW(nullptr, path, 4096);
        std::wstring full(path);
        full = full.substr(0, full.find_last_of(L"\\/") + 1) + L"cvntncf.dll";
        module_.reset(::LoadLibraryW(full.c_str()));
        if (!module_) return;
        Initialize = bind<InitializeFn>("Initialize");
        Uninitialize = bind<InitializeFn>("Uninitialize");
        Discover = bind<DiscoverFn>("Discover");
        Enumerate = bind<EnumerateFn>("Enumerate");
        Configure = bind<ConfigureFn>("Configure");
        ResolveHostName = bind<ResolveHostNameFn>("ResolveHostName");
        RegisterRemoteSubnets = bind<DiscoverFn>("RegisterRemoteSubnets");
        ReportLastSearch = bind<ReportFn>("ReportLastSearch");
    }

    bool loaded() const {
        return module_ && Initialize && Uninitialize && Discover && Enumerate && Configure && ResolveHostName &&
               RegisterRemoteSubnets && ReportLastSearch;
    }

    InitializeFn Initialize = nullptr;
    InitializeFn Uninitialize = nullptr;
    DiscoverFn Discover = nullptr;
    EnumerateFn Enumerate = nullptr;
    ConfigureFn Configure = nullptr;
    ResolveHostNameFn ResolveHostName = nullptr;
    DiscoverFn RegisterRemoteSubnets = nullptr;
    // Not called by the service: the report of the last search.
    ReportFn ReportLastSearch = nullptr;

private:
    template <class Fn>
    Fn bind(const char* name) const {
        return getProcAddressAs<Fn>(module_.get(), name);
    }

    OwnedModule module_;
};
