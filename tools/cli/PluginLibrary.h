#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "PluginApi.h"
#include "os/OwnedModule.h"

// The plug-in DLL loaded with LoadLibraryExW, its seven exports bound by name with
// GetProcAddress, and the plug-in's own rule for the registry key of the service's search. The
// constructor throws CallFailure naming the call that failed, so an object that exists has
// every export of the service; the report's export is bound where the plug-in has it (an older
// one has not).
class PluginLibrary : public PluginApi {
public:
    // LoadLibraryExW's signature: what loads the plug-in.
    using LoadFunction = HMODULE(WINAPI*)(LPCWSTR file, HANDLE reserved, DWORD flags);
    // Makes every later load of the plug-in go through `function`; returns the one used before.
    static LoadFunction replaceLoadFunction(LoadFunction function);

    // The plug-in's path when no --dll is given: cvntncf.dll in the program's own folder.
    static std::string defaultPath();

    // Loads the file at `path` (UTF-8; relative to the current folder), by its full path.
    explicit PluginLibrary(const std::string& path);

    std::uint32_t initialize() override { return initialize_(); }
    std::uint32_t uninitialize() override { return uninitialize_(); }
    std::uint32_t discover(const char* parameters) override { return discover_(parameters); }
    std::uint32_t enumerate(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize,
                            const char* filter) override {
        return enumerate_(buffer, bufferSize, neededSize, filter);
    }
    std::uint32_t configure(const char* device, const char* parameters) override {
        return configure_(device, parameters);
    }
    std::uint32_t resolveHostName(const char* hostName, char* buffer, std::uint32_t bufferSize,
                                  std::uint32_t* neededSize) override {
        return resolveHostName_(hostName, buffer, bufferSize, neededSize);
    }
    std::uint32_t registerRemoteSubnets(const char* parameters) override { return registerRemoteSubnets_(parameters); }
    std::uint32_t reportLastSearch(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize) override {
        return reportLastSearch_ != nullptr ? reportLastSearch_(buffer, bufferSize, neededSize)
                                            : std::uint32_t{ERROR_PROC_NOT_FOUND};
    }
    std::string versionResource() override;
    std::string storedSearchKey() override;

private:
    using VoidFn = std::uint32_t(WINAPI*)();
    using TextFn = std::uint32_t(WINAPI*)(const char*);
    using EnumerateFn = std::uint32_t(WINAPI*)(char*, std::uint32_t, std::uint32_t*, const char*);
    using ConfigureFn = std::uint32_t(WINAPI*)(const char*, const char*);
    using ResolveFn = std::uint32_t(WINAPI*)(const char*, char*, std::uint32_t, std::uint32_t*);
    using ReportFn = std::uint32_t(WINAPI*)(char*, std::uint32_t, std::uint32_t*);

    template <typename Fn>
    Fn bind(const char* name) const;

    OwnedModule module_;
    VoidFn initialize_;
    VoidFn uninitialize_;
    TextFn discover_;
    EnumerateFn enumerate_;
    ConfigureFn configure_;
    ResolveFn resolveHostName_;
    TextFn registerRemoteSubnets_;
    ReportFn reportLastSearch_;  // null when the plug-in has no report
};
