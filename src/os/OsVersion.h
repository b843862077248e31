#pragma once

#include <windows.h>

#include <cstdint>

// The version of Windows the plug-in runs on, read once while the library is loaded. Registry
// keys and security descriptors ask it whether the system is of the NT family.
class OsVersion {
public:
    // Queries the version (GetVersionExA, first as OSVERSIONINFOA, then, on NT 5 or later, as
    // OSVERSIONINFOEXA). Raises Win32Exception when a query fails.
    OsVersion();

    // The record read during the library's static initialisation. A failure of that read cannot
    // be reported while the library loads, so it is kept and raised again here, to every caller:
    // nothing that depends on the version goes on with a guess.
    static const OsVersion& getInstance();

    bool isNT() const { return info_.dwPlatformId == VER_PLATFORM_WIN32_NT; }
    bool isNT5OrLater() const { return isNT() && info_.dwMajorVersion >= 5; }
    const OSVERSIONINFOEXA& info() const { return info_; }

private:
    void query(std::uint32_t size, const char* failure);

    OSVERSIONINFOEXA info_;
};
