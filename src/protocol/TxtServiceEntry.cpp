#include "protocol/TxtServiceEntry.h"

#include <string_view>

#include "framework/ServiceMessage.h"
#include "protocol/DnsReply.h"
#include "protocol/ReplyCursor.h"
#include "protocol/ServiceQuestion.h"
#include "text/TextLines.h"

namespace {
// The question asks for the service's SRV record (RFC 2782) in class IN (RFC 1035, 3.2.4);
// what the entry reads from the reply is the service's TXT record (RFC 6763, 6).
constexpr std::uint16_t kTypeService = 33;
constexpr std::uint16_t kClassInternet = 1;
}  // namespace

TxtServiceEntry::TxtServiceEntry(const std::string& service, const std::string& protocol, const std::string& domain,
                                 LineRule rule)
    : service_(service), protocol_(protocol), domain_(domain), rule_(rule) {}

TxtServiceEntry::~TxtServiceEntry() = default;

void TxtServiceEntry::readAnswers(ServiceMessage& message) {
    const ByteBuffer& datagram = message.datagram();
    if (!message.answersSought()) {
        ServiceAnswers found;
        findServiceAnswers(datagram.data(), datagram.remaining(), found);
        recordAnswers(found, message);
    }
    const ServiceMessage::Answer* answer = message.findAnswer(service_);
    if (answer == nullptr) return;
    // Bounded like every other read: an answer recorded for another datagram reads nothing past
    // this one.
    ReplyCursor at = ReplyCursor(datagram.data(), datagram.remaining()).at(answer->offset);
    ReplyCursor data(nullptr, 0);
    if (at.slice(answer->size, data)) linesOf(data, message.results());
}

void TxtServiceEntry::recordAnswers(const ServiceAnswers& found, ServiceMessage& message) {
    ServiceMessage::Answer answers[kServiceCount];
    std::size_t count = 0;
    for (std::size_t service = 0; service < kServiceCount; ++service) {
        const TxtAnswer& answer = found.of[service];
        if (answer.found)
            answers[count++] = ServiceMessage::Answer{kServiceLabels[service], answer.offset, answer.size};
    }
    message.setAnswers(answers, count);
}

void TxtServiceEntry::linesOf(ReplyCursor data, TextLines& lines) const {
    std::string_view text;
    while (readCharacterString(data, text)) {
        if (rule_ == LineRule::kNonEmptyUnchanged) {
            if (!text.empty()) lines.append(text);
            continue;
        }
        // A "_network-scan" string is "key=value" (RFC 6763, 6.3); the line is "key value".
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            lines.append(text);
        } else {
            lines.append({text.substr(0, equals), " ", text.substr(equals + 1)});
        }
    }
}

void TxtServiceEntry::addQuery(ServiceMessage& message) {
    message.addQuestion(encodeServiceQuestion({service_, protocol_, domain_}, kTypeService, kClassInternet));
}
