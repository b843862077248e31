#include "protocol/NetworkScanEntry.h"

#include <vector>

#include "framework/ServiceMessage.h"
#include "framework/ServiceRegistry.h"
#include "os/LazySingleton.h"
#include "protocol/DnsReply.h"
#include "protocol/ServiceQuestion.h"

namespace {

// Constructed with the library's static objects.
const std::string theServiceLabel("_network-scan");
const std::string theProtocolLabel("_tcp");
const std::string theDomainLabel("local");

constexpr std::uint16_t kTypeService = 33;  // SRV
constexpr std::uint16_t kClassInternet = 1;

LazySingleton<NetworkScanEntry> theEntry;

}  // namespace

NetworkScanEntry::NetworkScanEntry() {
    if (ServiceRegistry* registry = ServiceRegistry::getInstance()) registry->registerEntry(theServiceLabel, this);
}

NetworkScanEntry::~NetworkScanEntry() {
    if (ServiceRegistry* registry = ServiceRegistry::existingInstance()) registry->unregisterEntry(theServiceLabel);
}

void NetworkScanEntry::readAnswers(ServiceMessage& message) {
    const std::vector<std::string> strings =
        findTxtStrings(message.datagram(), message.recordsOffset(), theServiceLabel);
    for (const std::string& line : networkScanLines(strings)) message.addResult(line);
}

void NetworkScanEntry::addQuery(ServiceMessage& message) {
    message.addQuestion(
        encodeServiceQuestion({theServiceLabel, theProtocolLabel, theDomainLabel}, kTypeService, kClassInternet));
}

const std::string& NetworkScanEntry::serviceLabel() { return theServiceLabel; }

NetworkScanEntry* NetworkScanEntry::getInstance() { return theEntry.get(); }

bool NetworkScanEntry::exists() { return theEntry.exists(); }

void NetworkScanEntry::destroyInstance() { theEntry.destroy(); }
