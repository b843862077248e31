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
    ReplyCursor data(nullptr, 0);
    if (findTxtData(ReplyCursor(datagram.data(), datagram.remaining()), 0, message.recordsOffset(), service_, data))
        linesOf(data, message.results());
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
