#include "protocol/TxtServiceEntry.h"

#include "framework/ServiceMessage.h"
#include "framework/ServiceRegistry.h"
#include "protocol/DnsReply.h"
#include "protocol/ServiceQuestion.h"

namespace {
constexpr std::uint16_t kTypeService = 33;  // SRV
constexpr std::uint16_t kClassInternet = 1;
}  // namespace

TxtServiceEntry::TxtServiceEntry(const std::string& service, const std::string& protocol, const std::string& domain)
    : service_(service), protocol_(protocol), domain_(domain) {
    if (ServiceRegistry* registry = ServiceRegistry::getInstance()) registry->registerEntry(service_, this);
}

TxtServiceEntry::~TxtServiceEntry() {
    if (ServiceRegistry* registry = ServiceRegistry::existingInstance()) registry->unregisterEntry(service_);
}

void TxtServiceEntry::readAnswers(ServiceMessage& message) {
    const std::vector<std::string> strings = findTxtStrings(message.datagram(), message.recordsOffset(), service_);
    for (const std::string& line : linesOf(strings)) message.addResult(line);
}

void TxtServiceEntry::addQuery(ServiceMessage& message) {
    message.addQuestion(encodeServiceQuestion({service_, protocol_, domain_}, kTypeService, kClassInternet));
}
