/*
 * Joins the base path, the area's part and a relative key path, then writes one text value there.
 * The key is opened anew for each write.
 */
#include "settings/SettingsStore.h"

#include "net/Win32Exception.h"
#include "os/RegistryKey.h"
#include "settings/Localize.h"

SettingsStore::SettingsStore()
    : identity_(Localize::getInstance()),
      root_(HKEY_LOCAL_MACHINE),
      basePath_(Localize::getBasePath(identity_.getModule())) {}

SettingsStore::SettingsStore(HKEY root, const std::string& basePath)
    : identity_(Localize::getInstance()), root_(root), basePath_(basePath) {}

std::string SettingsStore::getRootPath(int area) const {
    return Localize::rootPathOf(basePath_, identity_.getLocalId(), area);
}

bool SettingsStore::setText(const std::string& keyPath, const std::string& valueName, const std::string& text, int area) {
    // Only Win32Exception becomes false plus a last error; another exception, such as
    // std::bad_alloc from the concatenation, passes to the caller.
    try {
        RegistryKey key(getRootPath(area) + keyPath, true, root_);
        key.setValue(valueName, text);
        return true;
    } catch (const Win32Exception& failure) {
        ::SetLastError(failure.getCode());
        return false;
    }
}
