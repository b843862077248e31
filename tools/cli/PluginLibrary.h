#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "ModuleHandle.h"
#include "PluginApi.h"

// The plug-in DLL loaded with LoadLibraryA, its seven exports bound by name with
// GetProcAddress. The constructor throws CallFailure naming the call that failed, so an
// object that exists has every export.
class PluginLibrary : public PluginApi {
public:
    explicit PluginLibrary(const std::string& path);

    std::uint32_t initialize() override;
    std::uint32_t uninitialize() override;
    std::uint32_t discover(const char* parameters) override;
    std::uint32_t enumerate(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize,
                            const char* filter) override;
    std::uint32_t configure(const char* device, const char* parameters) override;
    std::uint32_t resolveHostName(const char* hostName, char* buffer, std::uint32_t bufferSize,
                                  std::uint32_t* neededSize) override;
    std::uint32_t registerRemoteSubnets(const char* parameters) override;
    std::string versionResource() override;

    // The VERSIONINFO resource of a loaded module.
    static std::string versionResourceOf(HMODULE module);

private:
    using VoidFn = std::uint32_t(WINAPI*)();
    using TextFn = std::uint32_t(WINAPI*)(const char*);
    using EnumerateFn = std::uint32_t(WINAPI*)(char*, std::uint32_t, std::uint32_t*, const char*);
    using ConfigureFn = std::uint32_t(WINAPI*)(const char*, const char*);
    using ResolveFn = std::uint32_t(WINAPI*)(const char*, char*, std::uint32_t, std::uint32_t*);

    template <typename Fn>
    Fn bind(const char* name) const;

    ModuleHandle module_;
    VoidFn initialize_;
    VoidFn uninitialize_;
    TextFn discover_;
    EnumerateFn enumerate_;
    ConfigureFn configure_;
    ResolveFn resolveHostName_;
    TextFn registerRemoteSubnets_;
};
