#include "protocol/ReplyLines.h"

#include <cstring>

#include "framework/ServiceMessage.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"

void ReplyLines::read(const std::uint8_t* datagram, std::size_t size) {
    text_.clear();
    spans_.clear();
    if (datagram == nullptr) return;
    // The lines never hold more than the datagram's bytes; the pass adds two short ones.
    text_.reserve(size + 64);
    spans_.reserve(64);
    const std::size_t recordsOffset = size >= ServiceMessage::kHeaderSize ? ServiceMessage::kHeaderSize : 0;
    const std::string_view labels[] = {kHostConfigLabel, kNetworkScanLabel};
    TxtData answers[2];
    findTxtData(datagram, size, recordsOffset, labels, 2, answers);
    readStrings(answers[0], false);
    readStrings(answers[1], true);
}

void ReplyLines::readStrings(const TxtData& answer, bool networkScan) {
    if (!answer.found) return;
    const std::uint8_t* const data = answer.bytes;
    const std::size_t length = answer.length;
    // RFC 1035, 3.3.14: TXT data is a run of character strings, each a length byte and its bytes.
    std::size_t at = 0;
    while (at < length && data[at] <= length - at - 1) {
        const std::size_t count = data[at];
        add(reinterpret_cast<const char*>(data + at + 1), count, networkScan);
        at += count + 1;
    }
}

void ReplyLines::add(const char* bytes, std::size_t count, bool networkScan) {
    // One look at each byte: where the string ends (its first NUL) and where its first "=" is.
    // A line with an angle bracket is refused here, before it is copied; admitsReplyLine then
    // checks its key.
    std::size_t equals = count;
    for (std::size_t at = 0; at < count; ++at) {
        const char c = bytes[at];
        if (c == '\0') {
            count = at;
            break;
        }
        if (c == '<' || c == '>') return;
        if (c == '=' && equals > at) equals = at;
    }
    if (count == 0 && !networkScan) return;
    const std::size_t offset = text_.size();
    text_.append(bytes, count);
    if (networkScan && equals < count) text_[offset + equals] = ' ';
    if (!admitsReplyLine(std::string_view(text_).substr(offset))) {
        text_.resize(offset);
        return;
    }
    spans_.emplace_back(offset, count);
}

void ReplyLines::append(std::string_view line) { append(line, std::string_view()); }

void ReplyLines::append(std::string_view head, std::string_view tail) {
    spans_.emplace_back(text_.size(), head.size() + tail.size());
    text_.append(head);
    text_.append(tail);
}

std::vector<std::string_view> ReplyLines::views() const {
    std::vector<std::string_view> lines;
    lines.reserve(spans_.size());
    const std::string_view text(text_);
    for (const auto& span : spans_) lines.push_back(text.substr(span.first, span.second));
    return lines;
}
