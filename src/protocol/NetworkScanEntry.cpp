/*
 * Keeps the registry in step with the entry's lifetime: construction registers it under the
 * service label, destruction removes it. The three strings go to the base class, which also
 * receives the line rule.
 */
#include "protocol/NetworkScanEntry.h"

#include "framework/ServiceRegistry.h"
#include "os/LazySingleton.h"
#include "protocol/DnsReply.h"

namespace {

// Constructed with the library's static objects.
const std::string theServiceLabel(kNetworkScanLabel);
const std::string theProtocolLabel("_tcp");
const std::string theDomainLabel("local");

LazySingleton<NetworkScanEntry> theEntry;

}  // namespace

// The base is built before registration, so the registry is given a pointer whose base part is
// complete; a null registry skips registration only.
NetworkScanEntry::NetworkScanEntry()
    : TxtServiceEntry(theServiceLabel, theProtocolLabel, theDomainLabel, LineRule::kFirstEqualsToBlank) {
    if (ServiceRegistry* registry = ServiceRegistry::getInstance()) registry->registerEntry(theServiceLabel, this);
}

NetworkScanEntry::~NetworkScanEntry() {
    if (ServiceRegistry* registry = ServiceRegistry::existingInstance()) registry->unregisterEntry(theServiceLabel);
}

const std::string& NetworkScanEntry::serviceLabel() { return theServiceLabel; }

NetworkScanEntry* NetworkScanEntry::getInstance() { return theEntry.get(); }

bool NetworkScanEntry::exists() { return theEntry.exists(); }

void NetworkScanEntry::destroyInstance() { theEntry.destroy(); }
