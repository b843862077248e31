#pragma once

#include <cstdint>
#include <string>

// The plug-in's seven exports as the program calls them, the eighth that the service never
// calls (the report of the last search), and its version resource. Every call returns the
// export's Win32 code unchanged. The Windows side binds them by name in a loaded DLL; tests put
// a scripted plug-in behind it.
class PluginApi {
public:
    virtual ~PluginApi() = default;
    virtual std::uint32_t initialize() = 0;
    virtual std::uint32_t uninitialize() = 0;
    virtual std::uint32_t discover(const char* parameters) = 0;
    virtual std::uint32_t enumerate(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize,
                                    const char* filter) = 0;
    virtual std::uint32_t configure(const char* device, const char* parameters) = 0;
    virtual std::uint32_t resolveHostName(const char* hostName, char* buffer, std::uint32_t bufferSize,
                                          std::uint32_t* neededSize) = 0;
    virtual std::uint32_t registerRemoteSubnets(const char* parameters) = 0;
    // ReportLastSearch, with Enumerate's buffer protocol; 127 (ERROR_PROC_NOT_FOUND) from a
    // plug-in that does not export it, which the program still loads.
    virtual std::uint32_t reportLastSearch(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize) = 0;
    // The bytes of the module's VERSIONINFO resource; empty when it has none.
    virtual std::string versionResource() = 0;
    // The key below HKEY_LOCAL_MACHINE under which RegisterRemoteSubnets stores the service's
    // search (value "Search"), as the plug-in works it out from its own file name.
    virtual std::string storedSearchKey() = 0;
};
