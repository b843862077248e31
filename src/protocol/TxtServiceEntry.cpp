#include "protocol/TxtServiceEntry.h"

#include "framework/ServiceMessage.h"
#include "framework/ServiceRegistry.h"
#include "protocol/DnsReply.h"
#include "protocol/ServiceQuestion.h"

namespace {
// The question asks for the service's SRV record (RFC 2782) in class IN (RFC 1035, 3.2.4);
// what the entry reads from the reply is the service's TXT record (RFC 6763, 6).
constexpr std::uint16_t kTypeService = 33;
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
