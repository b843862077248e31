/*
 * Opens or creates one registry key and works on its values and sub-keys through the owned handle.
 * The constructor fixes the access mask first and then obtains the handle, which the instance
 * methods use from then on. Registry functions return their status instead of setting the last
 * error, so each failure passes that status to raise(). The static deletion methods need no
 * instance: they open their own handles and walk a subtree recursively.
 */
#include "os/RegistryKey.h"

#include <algorithm>
#include <cstring>

#include "net/Win32Exception.h"

namespace {

constexpr const char* kFile = "RegistryKey";
// Buffer sizes count the terminating NUL, so this one holds names of up to 260 characters; a
// longer name ends the enumeration with an exception.
constexpr DWORD kNameBuffer = 261;
// Holds 255 characters and the NUL, which is the registry's limit for a key name.
constexpr DWORD kDeleteNameBuffer = 256;

[[noreturn]] void raise(const std::string& message, LONG status, int line) {
    throw Win32Exception(message, static_cast<std::uint32_t>(status), kFile, line);
}

// The common path of the setValue overloads; `what` is the message prefix to which the value name
// is added.
void setRaw(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size, const char* what) {
    const LONG status =
        ::RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    if (status != ERROR_SUCCESS) raise(std::string(what) + name, status, __LINE__);
}

// Folds only a to z, so the result does not depend on the locale. "Software" matches "SOFTWARE",
// while "Software2" fails at once on its length, 9 against 8.
bool equalsIgnoringCase(const std::string& text, const char* other) {
    const std::size_t length = std::strlen(other);
    if (text.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char a = (text[i] >= 'a' && text[i] <= 'z') ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        const char b = (other[i] >= 'a' && other[i] <= 'z') ? static_cast<char>(other[i] - 'a' + 'A') : other[i];
        if (a != b) return false;
    }
    return true;
}

}  // namespace

RegistryKey::RegistryKey(const std::string& path, bool create, HKEY root) : security_(true), access_(0) {
    // Must come before openOrCreate, which passes access_ on when it creates the key. Both calls
    // are virtual, but during construction they run this class's versions, not a derived class's.
    initAccess();
    openOrCreate(path, create, root);
}

RegistryKey::~RegistryKey() = default;

void RegistryKey::initAccess() { access_ = KEY_ALL_ACCESS; }

// Current systems create the whole path, missing parents included, in one RegCreateKeyExA; that
// serves a system outside the NT family too, whose attributes simply carry no descriptor.
void RegistryKey::openOrCreate(const std::string& path, bool create, HKEY root) {
    try {
        handle_ = regOpenKeyEx(root, path, KEY_ALL_ACCESS);
    } catch (const Win32Exception&) {
        // Any failure to open leads here, not just a missing key. If creation fails as well, the
        // caller sees the creation error and not the first one.
        if (!create) throw;
        handle_ = regCreateKeyEx(root, path, access_, security_.getSecurityAttributes());
    }
}

// The registry functions promise nothing of their out-parameter when they fail, so a key is
// taken over only from a call that succeeded; after a failure the storage is given up unclosed.
OwnedKey RegistryKey::regOpenKeyEx(HKEY root, const std::string& path, std::uint32_t access) {
    OwnedKey key;
    const LONG status = ::RegOpenKeyExA(root, path.c_str(), 0, access, key.put());
    if (status != ERROR_SUCCESS) {
        key.release();
        raise("RegistryKey::regOpenKeyEx()", status, __LINE__);
    }
    return key;
}

OwnedKey RegistryKey::regCreateKeyEx(HKEY root, const std::string& path, std::uint32_t access,
                                     SECURITY_ATTRIBUTES* securityAttributes) {
    OwnedKey key;
    DWORD disposition = 0;
    // The class parameter is a pointer to non-const characters, so a writable array is passed
    // instead of a literal.
    char noClass[] = "";
    const LONG status = ::RegCreateKeyExA(root, path.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE, access,
                                          securityAttributes, key.put(), &disposition);
    if (status != ERROR_SUCCESS) {
        key.release();
        raise("RegistryKey::regCreateKeyEx()", status, __LINE__);
    }
    return key;
}

bool RegistryKey::getValue(const std::string& name, std::uint32_t& number) {
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    // With room for 4 bytes, a longer value fails with ERROR_MORE_DATA and raises below. `number`
    // is written only on success.
    const LONG status = ::RegQueryValueExA(handle_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status == ERROR_SUCCESS && type == REG_DWORD) {
        number = data;
        return true;
    }
    raise("RegistryKey::getValue(ulong)" + name + (type != REG_DWORD ? " : incorrect value type" : ""), status, __LINE__);
}

bool RegistryKey::getValue(const std::string& name, std::string& text) {
    DWORD type = 0;
    DWORD size = 0;
    // Without a data buffer the call reports only type and size, so the type is checked before
    // anything is allocated.
    const LONG status = ::RegQueryValueExA(handle_.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        raise("RegistryKey::getValue(string) " + name + (type != REG_SZ ? " : incorrect value type" : ""), status, __LINE__);
    }
    // The extra zero byte keeps the buffer non-empty even for a value of size 0.
    std::vector<char> data(size + 1, '\0');
    // `size` still holds the size from the first call, so a value that has grown since then raises
    // instead of being cut short.
    const LONG read = ::RegQueryValueExA(handle_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (read != ERROR_SUCCESS) raise("RegistryKey::getValue() " + name, read, __LINE__);
    // Up to the first NUL, and never past the stored bytes: a value written without its NUL is
    // read as exactly what was stored.
    const std::size_t stored = size < data.size() ? size : data.size();
    // "abc" stored with its NUL has size 4 and the search stops at index 3; stored without it,
    // size is 3 and the search ends at the third byte. Both give "abc".
    text.assign(data.data(), std::find(data.data(), data.data() + stored, '\0'));
    return true;
}

bool RegistryKey::getValue(const std::string& name, std::vector<std::uint8_t>& bytes) {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(handle_.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    std::vector<std::uint8_t> data(size);
    // For an empty value the null buffer makes this another size query, which still succeeds and
    // yields an empty result.
    const LONG status =
        ::RegQueryValueExA(handle_.get(), name.c_str(), nullptr, &type, size == 0 ? nullptr : data.data(), &size);
    // The value may have been deleted between the two calls; that counts as not existing.
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status == ERROR_SUCCESS && type == REG_BINARY) {
        // Trims the buffer if the value became shorter between the calls. The swap then replaces
        // the caller's bytes, which stay untouched on every other path.
        data.resize(size);
        bytes.swap(data);
        return true;
    }
    raise("RegistryKey::getValue(binary)" + name + (type != REG_BINARY ? " : incorrect value type" : ""), status, __LINE__);
}

void RegistryKey::setValue(const std::string& name, std::uint32_t number) {
    const DWORD data = number;
    setRaw(handle_.get(), name, REG_DWORD, &data, sizeof data, "RegistryKey::setValue(ulong): Unable to set ");
}

void RegistryKey::setValue(const std::string& name, const std::string& text) {
    // The added 1 stores the NUL too: "abc" is written as 4 bytes.
    setRaw(handle_.get(), name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1),
           "RegistryKey::setValue(string): Unable to set ");
}

void RegistryKey::setValue(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    setRaw(handle_.get(), name, REG_BINARY, bytes.empty() ? nullptr : bytes.data(), static_cast<DWORD>(bytes.size()),
           "RegistryKey::setValue(binary): Unable to set ");
}

void RegistryKey::deleteValue(const std::string& name) {
    const LONG status = ::RegDeleteValueA(handle_.get(), name.c_str());
    // A missing value raises here, unlike a missing key in deleteKey.
    if (status != ERROR_SUCCESS) raise("RegistryKey::deleteValue()", status, __LINE__);
}

void RegistryKey::getChildrenNames(std::list<std::string>& names, std::uint32_t maximum) {
    char name[kNameBuffer];
    // A `maximum` of 0 appends nothing; 3 on a key with five sub-keys appends those at indexes 0,
    // 1 and 2. Names appended before a failure stay in the list.
    for (DWORD index = 0; index < maximum; ++index) {
        // Set again each round, because the call replaces the buffer size with the name's length
        // without its NUL.
        DWORD length = kNameBuffer;
        const LONG status = ::RegEnumKeyExA(handle_.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return;
        if (status != ERROR_SUCCESS) raise("RegistryKey::getChildrenNames()", status, __LINE__);
        names.emplace_back(name, length);
    }
}

void RegistryKey::getValueNames(std::list<std::string>& names) {
    char name[kNameBuffer];
    for (DWORD index = 0;; ++index) {
        DWORD length = kNameBuffer;
        const LONG status = ::RegEnumValueA(handle_.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return;
        if (status != ERROR_SUCCESS) raise("RegistryKey:getValueNames()", status, __LINE__);
        names.emplace_back(name, length);
    }
}

bool RegistryKey::deleteKey(const std::string& path, HKEY root) {
    // Failures leave as exceptions, so a normal return always gives true.
    recurseDeleteKey(path, root);
    return true;
}

void RegistryKey::recurseDeleteKey(const std::string& name, HKEY parent) { deleteTree(name, parent); }

// Depth first, because RegDeleteKeyA refuses a key that still has sub-keys. A failure part way
// raises and leaves what was already deleted gone.
bool RegistryKey::deleteTree(const std::string& name, HKEY parent) {
    {
        // The inner block closes this handle before the key is deleted below, since a deleted key
        // lingers until its last handle is closed.
        OwnedKey key;
        const LONG status = ::RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS, key.put());
        if (status != ERROR_SUCCESS) {
            key.release();  // as in regOpenKeyEx
            if (status == ERROR_FILE_NOT_FOUND) return true;
            raise("RegistryKey::recurseDeleteKey() RegOpenKey()", status, __LINE__);
        }
        // Each round deletes the sub-key at `index`, so the walk ends when none is left. A kept
        // "Software" key stays in place and is stepped over, so its siblings still go and the
        // walk cannot turn on it forever; deleting this key then fails below.
        char child[kDeleteNameBuffer];
        DWORD index = 0;
        for (;;) {
            DWORD length = kDeleteNameBuffer;
            // Any error ends the walk, not only the end of the list. Sub-keys left behind then
            // make RegDeleteKeyA fail, so the error still surfaces.
            if (::RegEnumKeyExA(key.get(), index, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // With children A, Software and Z: A goes at index 0, Software moves to 0 and is kept,
            // so index becomes 1, where Z is found and deleted; the next call finds nothing.
            if (!deleteTree(std::string(child, length), key.get())) ++index;
        }
    }
    // Tested after the walk, so the sub-keys are already gone; false tells the calling level to
    // step over this key.
    if (equalsIgnoringCase(name, "SOFTWARE")) return false;
    const LONG deleted = ::RegDeleteKeyA(parent, name.c_str());
    if (deleted != ERROR_SUCCESS) raise("RegistryKey::recurseDeleteKey() RegDeleteKey()", deleted, __LINE__);
    return true;
}
