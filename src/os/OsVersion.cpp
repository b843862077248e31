#include "os/OsVersion.h"

#include <cstring>
#include <memory>

#include "net/Win32Exception.h"

namespace {

// Filled during static initialisation, before any export can run. Exactly one of the two is set.
std::unique_ptr<OsVersion> loadedVersion;
std::unique_ptr<Win32Exception> loadFailure;

const bool versionRead = [] {
    try {
        loadedVersion.reset(new OsVersion());
    } catch (const Win32Exception& failure) {
        loadFailure.reset(new Win32Exception(failure));
    }
    return true;
}();

}  // namespace

OsVersion::OsVersion() {
    std::memset(&info_, 0, sizeof info_);
    query(sizeof(OSVERSIONINFOA), "OsVersion::OsVersion(): GetVersionEx failed");
    if (isNT5OrLater()) query(sizeof(OSVERSIONINFOEXA), "OsVersion::OsVersion(): GetVersionEx failed with OSVERSIONINFOEX");
}

const OsVersion& OsVersion::getInstance() {
    (void)versionRead;
    if (loadFailure) throw Win32Exception(*loadFailure);
    return *loadedVersion;
}

void OsVersion::query(std::uint32_t size, const char* failure) {
    info_.dwOSVersionInfoSize = size;
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)  // GetVersionExA is deprecated; the platform id is all it is asked for
#endif
    const BOOL read = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info_));
#if defined(_MSC_VER)
#pragma warning(pop)
#endif
    if (!read) throwLastWin32Error(failure, "OsVersion", __LINE__);
}
