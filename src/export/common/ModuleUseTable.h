#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

#include "os/CriticalSection.h"
#include "os/OwnedModule.h"

// The process-wide count of BasicDll bindings per module, and the one lock that serialises every
// binding, release, load and free of a bound library. Callers hold lock() around each use.
//
// The table keeps the library reference of a binding that loaded its module itself, and hands it
// back at the last release. A module that a binding found already loaded was referenced by
// someone else; the table never frees it.
class ModuleUseTable {
public:
    // The one table of the process, built with the static objects.
    static ModuleUseTable& process();

    ModuleUseTable() = default;
    ModuleUseTable(const ModuleUseTable&) = delete;
    ModuleUseTable& operator=(const ModuleUseTable&) = delete;

    CriticalSection& lock() { return lock_; }

    // Counts one more binding of `module`. `reference` is the binding's own load
    // reference, or empty when it found the module already loaded.
    void addUse(HMODULE module, OwnedModule reference);
    // Counts one binding less. At the last one the entry goes, and the reference that the table
    // kept (if any) is returned for the caller to free; otherwise the result is empty.
    OwnedModule removeUse(HMODULE module);
    // Bindings of `module` now counted; 0 for a module that has none. Takes the lock itself.
    std::uint32_t useCount(HMODULE module);

private:
    struct Entry {
        std::uint32_t uses = 0;
        // The table holds one load reference of this module.
        bool holdsReference = false;
    };

    // The references held here are never freed by the destructor: at process end, or when the
    // plug-in is unloaded, a library still in use stays loaded.
    std::map<HMODULE, Entry> entries_;
    CriticalSection lock_;
};
