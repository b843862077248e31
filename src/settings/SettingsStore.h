#pragma once

#include <windows.h>

#include <string>

class Localize;

// Writes the module's settings below one of the two areas of its registry root (Localize):
// 0 the module's local area, 1 the area shared by every module. Made on the stack for one
// operation; it holds no registry handle between operations. The plug-in's one setting is
//     shared area, key "Nlt3\Settings\Ncf\", value "Search" (REG_SZ)
// which the communication service reads for its next discovery over the network transport.
class SettingsStore {
public:
    static constexpr int kLocalArea = 0;
    static constexpr int kSharedArea = 1;
    // Where RegisterRemoteSubnets stores the service's search, below the shared area.
    static constexpr const char* kSearchKeyPath = "Nlt3\\Settings\\Ncf\\";
    static constexpr const char* kSearchValueName = "Search";

    // Below HKEY_LOCAL_MACHINE, at the module's base path. Localize::createInstance must have run.
    SettingsStore();
    // Below another root and base path (ending in a backslash): a store of the tests' own.
    SettingsStore(HKEY root, const std::string& basePath);

    std::string getRootPath(int area) const;
    const std::string& getBasePath() const { return basePath_; }

    // Writes `text` as the REG_SZ value `valueName` of the key `keyPath` (relative to the area's
    // path, ending in a backslash), creating missing keys. False when it could not, with the
    // registry's status left as the thread's last error.
    bool setText(const std::string& keyPath, const std::string& valueName, const std::string& text, int area);

private:
    Localize& identity_;
    HKEY root_;
    std::string basePath_;
};
