#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "os/OwnedKey.h"
#include "os/SecuritySharedRead.h"

// One open registry key below a root the caller gives (the settings store passes
// HKEY_LOCAL_MACHINE). It reads and writes typed values, lists sub-keys and value names, and
// deletes values and whole subtrees. Keys it creates get the descriptor of SecuritySharedRead,
// and a handle that child processes do not inherit.
// Every failure raises Win32Exception whose code is the status the registry function returned;
// the key stays usable after a failed value operation.
class RegistryKey {
public:
    // Opens `path` below `root`; when that fails and `create` is true, creates it with every
    // missing parent. Raises when the key can be neither opened nor created.
    RegistryKey(const std::string& path, bool create, HKEY root);
    virtual ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY getHandle() const { return handle_.get(); }
    std::uint32_t getAccess() const { return access_; }
    SECURITY_ATTRIBUTES* getSecurityAttributes() { return security_.getSecurityAttributes(); }

    // False when the value does not exist; true with the data when it exists with the type
    // asked for (REG_DWORD, REG_SZ, REG_BINARY); raises otherwise.
    bool getValue(const std::string& name, std::uint32_t& number);
    bool getValue(const std::string& name, std::string& text);
    bool getValue(const std::string& name, std::vector<std::uint8_t>& bytes);

    // Writes REG_DWORD (4 bytes), REG_SZ (the text and its NUL), REG_BINARY (exactly the bytes),
    // replacing an earlier value of that name whatever its type.
    void setValue(const std::string& name, std::uint32_t number);
    void setValue(const std::string& name, const std::string& text);
    void setValue(const std::string& name, const std::vector<std::uint8_t>& bytes);

    void deleteValue(const std::string& name);

    // Appends at most `maximum` sub-key names, in the registry's enumeration order.
    void getChildrenNames(std::list<std::string>& names, std::uint32_t maximum);
    // Appends every value name, in enumeration order.
    void getValueNames(std::list<std::string>& names);

    static OwnedKey regOpenKeyEx(HKEY root, const std::string& path, std::uint32_t access);
    static OwnedKey regCreateKeyEx(HKEY root, const std::string& path, std::uint32_t access,
                                   SECURITY_ATTRIBUTES* securityAttributes);

    // Deletes `path` below `root` with its whole subtree; a missing key is not an error.
    static bool deleteKey(const std::string& path, HKEY root);
    // Deletes `name` below `parent`, deepest keys first. A key named "Software" (in any case)
    // loses its sub-keys but is itself kept, so that no walk can take a hive's software branch.
    static void recurseDeleteKey(const std::string& name, HKEY parent);

protected:
    virtual void initAccess();
    virtual void openOrCreate(const std::string& path, bool create, HKEY root);

private:
    // recurseDeleteKey; true when `name` itself is gone (or never existed).
    static bool deleteTree(const std::string& name, HKEY parent);

    OwnedKey handle_;
    SecuritySharedRead security_;
    std::uint32_t access_;
};
