#include "export/common/ModuleUseTable.h"

#include "os/CriticalSectionLock.h"

namespace {

// Constructed during static initialisation, before any binding can run.
ModuleUseTable processTable;

}  // namespace

ModuleUseTable& ModuleUseTable::process() { return processTable; }

void ModuleUseTable::addUse(HMODULE module, OwnedModule reference) {
    Entry& entry = entries_[module];
    ++entry.uses;
    // A second reference to a module already held would never be given back: let it go now.
    if (reference && !entry.holdsReference) {
        reference.release();
        entry.holdsReference = true;
    }
}

OwnedModule ModuleUseTable::removeUse(HMODULE module) {
    const auto found = entries_.find(module);
    if (found == entries_.end()) return OwnedModule();
    Entry& entry = found->second;
    if (entry.uses > 0) --entry.uses;
    if (entry.uses > 0) return OwnedModule();
    const bool heldReference = entry.holdsReference;
    entries_.erase(found);
    return OwnedModule(heldReference ? module : nullptr);
}

std::uint32_t ModuleUseTable::useCount(HMODULE module) {
    CriticalSectionLock guard(lock_);
    const auto found = entries_.find(module);
    return found == entries_.end() ? 0 : found->second.uses;
}
