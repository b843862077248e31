#include "protocol/HostConfigEntry.h"

#include <vector>

#include "framework/ServiceMessage.h"
#include "framework/ServiceRegistry.h"
#include "os/LazySingleton.h"
#include "protocol/DnsReply.h"
#include "protocol/ServiceQuestion.h"

namespace {

// Constructed with the library's static objects.
const std::string theServiceLabel("_host-config");
const std::string theProtocolLabel("_udp");
const std::string theDomainLabel("local");

constexpr std::uint16_t kTypeService = 33;  // SRV
constexpr std::uint16_t kClassInternet = 1;

LazySingleton<HostConfigEntry> theEntry;

}  // namespace

HostConfigEntry::HostConfigEntry() {
    if (ServiceRegistry* registry = ServiceRegistry::getInstance()) registry->registerEntry(theServiceLabel, this);
}

HostConfigEntry::~HostConfigEntry() {
    if (ServiceRegistry* registry = ServiceRegistry::existingInstance()) registry->unregisterEntry(theServiceLabel);
}

void HostConfigEntry::readAnswers(ServiceMessage& message) {
    const std::vector<std::string> strings =
        findTxtStrings(message.datagram(), message.recordsOffset(), theServiceLabel);
    for (const std::string& line : hostConfigLines(strings)) message.addResult(line);
}

void HostConfigEntry::addQuery(ServiceMessage& message) {
    message.addQuestion(
        encodeServiceQuestion({theServiceLabel, theProtocolLabel, theDomainLabel}, kTypeService, kClassInternet));
}

const std::string& HostConfigEntry::serviceLabel() { return theServiceLabel; }

HostConfigEntry* HostConfigEntry::getInstance() { return theEntry.get(); }

bool HostConfigEntry::exists() { return theEntry.exists(); }

void HostConfigEntry::destroyInstance() { theEntry.destroy(); }
