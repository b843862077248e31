/*
 * Ties the entry's lifetime to its place in the registry: the constructor hands the registry a raw
 * pointer to itself, and the destructor withdraws it by the same label.
 */
#include "protocol/HostConfigEntry.h"

#include "framework/ServiceRegistry.h"
#include "os/LazySingleton.h"
#include "protocol/DnsReply.h"

namespace {

// Constructed with the library's static objects.
const std::string theServiceLabel(kHostConfigLabel);
const std::string theProtocolLabel("_udp");
const std::string theDomainLabel("local");

// Declared after the three strings, so at exit it is destroyed before them.
LazySingleton<HostConfigEntry> theEntry;

}  // namespace

HostConfigEntry::HostConfigEntry()
    : TxtServiceEntry(theServiceLabel, theProtocolLabel, theDomainLabel, LineRule::kNonEmptyUnchanged) {
    if (ServiceRegistry* registry = ServiceRegistry::getInstance()) registry->registerEntry(theServiceLabel, this);
}

HostConfigEntry::~HostConfigEntry() {
    // Uses existingInstance, where the constructor uses getInstance; a null result skips the
    // removal.
    if (ServiceRegistry* registry = ServiceRegistry::existingInstance()) registry->unregisterEntry(theServiceLabel);
}

const std::string& HostConfigEntry::serviceLabel() { return theServiceLabel; }

HostConfigEntry* HostConfigEntry::getInstance() { return theEntry.get(); }

bool HostConfigEntry::exists() { return theEntry.exists(); }

void HostConfigEntry::destroyInstance() { theEntry.destroy(); }
