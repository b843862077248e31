#pragma once
// The straightforward reading of a discovery reply and of an Enumerate filter, kept as the
// oracles that the plug-in's own reply path (NcfComponent::decodeReply, the service entries'
// readAnswers, buildAdapterRecords, matchesFilter) is compared with and measured against: each
// string, line and record its own copy, each value found anew in a record rebuilt per line.
// They follow the rules as they are written, one step after the other.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/NcfPacket.h"
#include "protocol/ReplyCursor.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"

namespace straightforward {

// RFC 1035, 3.3.14: the strings of TXT data, each ending at its first NUL byte.
inline std::vector<std::string> characterStrings(ReplyCursor data) {
    std::vector<std::string> strings;
    std::uint8_t length = 0;
    std::string text;
    while (data.readU8(length) && data.readBytes(length, text)) {
        const std::size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        strings.push_back(text);
    }
    return strings;
}

// The record walk for one service at a time, as the rules state it: owner names assembled as
// text, a compression pointer's run followed byte by byte, every offset counted from the
// datagram's first byte.
namespace walk {

constexpr std::size_t kNameLimit = 260;
constexpr int kMaxPointerJumps = 8;

// Received bytes, of which the first `hidden` (a header that was cut off) are counted by
// pointers but out of reach.
struct Reach {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t hidden;

    std::size_t end() const { return hidden + size; }
    bool byteAt(std::size_t offset, std::uint8_t& byte) const {
        if (data == nullptr || offset < hidden || offset >= end()) return false;
        byte = data[offset - hidden];
        return true;
    }
};

inline bool isPointer(std::uint8_t byte) { return (byte & 0xC0) == 0xC0; }
inline std::size_t target(std::uint8_t high, std::uint8_t low) { return (std::size_t{high} & 0x3F) << 8 | low; }

// The text that a pointer to `at` stands for, the `jump`th pointer of its name: the bytes from
// at + 1 up to the next zero byte; where a label length is due and a pointer stands, the text of
// that pointer, which must point before `at`.
inline bool pointerRun(const Reach& reach, std::size_t at, int jump, std::string& name) {
    std::size_t boundary = at + 1;
    if (at >= reach.hidden) {
        std::uint8_t length = 0;
        std::uint8_t low = 0;
        if (!reach.byteAt(at, length)) return false;
        if (isPointer(length)) {
            if (!reach.byteAt(at + 1, low)) return false;
            const std::size_t next = target(length, low);
            return next < at && jump < kMaxPointerJumps && pointerRun(reach, next, jump + 1, name);
        }
        boundary += length;
    } else if (at + 1 < reach.hidden) {
        return false;
    }
    for (std::size_t position = at + 1;; ++position) {
        std::uint8_t byte = 0;
        std::uint8_t low = 0;
        if (!reach.byteAt(position, byte)) return false;
        if (byte == 0) return true;
        if (position == boundary) {
            if (isPointer(byte)) {
                if (!reach.byteAt(position + 1, low)) return false;
                const std::size_t next = target(byte, low);
                return next < at && jump < kMaxPointerJumps && pointerRun(reach, next, jump + 1, name);
            }
            boundary = position + 1 + byte;
        }
        if (name.size() == kNameLimit) return false;
        name.push_back(static_cast<char>(byte));
    }
}

// The name at `offset` (moved past it): labels up to a zero byte, or up to a pointer, where
// either top bit makes one. False when it is malformed.
inline bool readName(const Reach& reach, std::size_t& offset, std::string& name) {
    name.clear();
    for (;;) {
        std::uint8_t length = 0;
        std::uint8_t low = 0;
        if (!reach.byteAt(offset, length)) return false;
        ++offset;
        if (length == 0) return true;
        if (length & 0xC0) {
            if (!reach.byteAt(offset, low)) return false;
            ++offset;
            return pointerRun(reach, target(length, low), 1, name);
        }
        if (length > reach.end() - offset || name.size() + length > kNameLimit) return false;
        name.append(reinterpret_cast<const char*>(reach.data + (offset - reach.hidden)), length);
        offset += length;
    }
}

inline bool readU16(const Reach& reach, std::size_t offset, std::uint16_t& value) {
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    if (!reach.byteAt(offset, high) || !reach.byteAt(offset + 1, low)) return false;
    value = static_cast<std::uint16_t>(high << 8 | low);
    return true;
}

// The data of the first TXT record from `offset` on whose owner name holds `label`; the walk
// ends at a malformed record, an empty owner name or the end of the bytes.
inline bool findTxtData(const Reach& reach, std::size_t offset, const std::string& label, ReplyCursor& data) {
    std::string name;
    while (offset < reach.end()) {
        if (!readName(reach, offset, name) || name.empty()) return false;
        std::uint16_t type = 0;
        std::uint16_t length = 0;
        // TYPE, CLASS, TTL, RDLENGTH, then the data.
        if (!readU16(reach, offset, type) || !readU16(reach, offset + 8, length)) return false;
        offset += 10;
        if (length > reach.end() - offset) return false;
        if (type == 16 && name.find(label) != std::string::npos) {
            data = ReplyCursor(reach.data + (offset - reach.hidden), length);
            return true;
        }
        offset += length;
    }
    return false;
}

// Where the records after `count` questions from `offset` begin: each question a name and four
// bytes of QTYPE and QCLASS. False when they do not lie whole in the bytes.
inline bool afterQuestions(const Reach& reach, std::size_t offset, std::uint16_t count, std::size_t& end) {
    std::string name;
    for (std::uint16_t question = 0; question < count; ++question) {
        if (!readName(reach, offset, name) || 4 > reach.end() - offset) return false;
        offset += 4;
    }
    end = offset;
    return true;
}

}  // namespace walk

// The strings of the service's TXT answer in a whole datagram, one walk from `recordsOffset`.
inline std::vector<std::string> findTxtStrings(const std::uint8_t* datagram, std::uint32_t size,
                                               std::uint32_t recordsOffset, const std::string& serviceLabel) {
    ReplyCursor data(nullptr, 0);
    if (!walk::findTxtData(walk::Reach{datagram, size, 0}, recordsOffset, serviceLabel, data)) return {};
    return characterStrings(data);
}

inline std::vector<std::string> findTxtStrings(const ByteBuffer& datagram, std::uint32_t recordsOffset,
                                               const std::string& serviceLabel) {
    return findTxtStrings(datagram.data(), datagram.remaining(), recordsOffset, serviceLabel);
}

// The same in the body of a received message, its header out of reach.
inline std::vector<std::string> findTxtStrings(const ByteBuffer& body, const std::string& serviceLabel) {
    ReplyCursor data(nullptr, 0);
    const walk::Reach reach{body.data(), body.remaining(), ServiceMessage::kHeaderSize};
    if (!walk::findTxtData(reach, ServiceMessage::kHeaderSize, serviceLabel, data)) return {};
    return characterStrings(data);
}

// Both services' answers in a whole datagram, as a pass reads it: one walk for each service from
// the end of the header (from the first byte when there is none); when neither walk finds an
// answer and the header counts questions, both walks again from the end of those questions.
struct Answers {
    bool hostConfigFound = false;
    bool networkScanFound = false;
    std::vector<std::string> hostConfig;
    std::vector<std::string> networkScan;
};

inline Answers findAnswers(const std::uint8_t* datagram, std::size_t size) {
    const walk::Reach reach{datagram, size, 0};
    const std::string hostLabel(kHostConfigLabel);
    const std::string scanLabel(kNetworkScanLabel);
    const std::size_t recordsOffset = size >= ServiceMessage::kHeaderSize ? ServiceMessage::kHeaderSize : 0;
    std::uint16_t questions = 0;
    if (recordsOffset != 0) walk::readU16(reach, 4, questions);
    Answers answers;
    ReplyCursor host(nullptr, 0);
    ReplyCursor scan(nullptr, 0);
    answers.hostConfigFound = walk::findTxtData(reach, recordsOffset, hostLabel, host);
    answers.networkScanFound = walk::findTxtData(reach, recordsOffset, scanLabel, scan);
    std::size_t start = 0;
    if (!answers.hostConfigFound && !answers.networkScanFound && questions > 0 &&
        walk::afterQuestions(reach, recordsOffset, questions, start)) {
        answers.hostConfigFound = walk::findTxtData(reach, start, hostLabel, host);
        answers.networkScanFound = walk::findTxtData(reach, start, scanLabel, scan);
    }
    if (answers.hostConfigFound) answers.hostConfig = characterStrings(host);
    if (answers.networkScanFound) answers.networkScan = characterStrings(scan);
    return answers;
}

// Lines of the "_host-config" answer: every non-empty string, unchanged.
inline std::vector<std::string> hostConfigLines(const std::vector<std::string>& strings) {
    std::vector<std::string> lines;
    for (const std::string& text : strings)
        if (!text.empty()) lines.push_back(text);
    return lines;
}

// Lines of the "_network-scan" answer: every string, empty ones too, with its first "="
// replaced by a blank.
inline std::vector<std::string> networkScanLines(const std::vector<std::string>& strings) {
    std::vector<std::string> lines;
    for (std::string text : strings) {
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) text[equals] = ' ';
        lines.push_back(text);
    }
    return lines;
}

// Both services' lines added to the message's results, "_host-config" first, as the
// registry asks the entries.
inline void addServiceLines(ServiceMessage& message) {
    const Answers answers = findAnswers(message.datagram().data(), message.datagram().remaining());
    for (const std::string& line : hostConfigLines(answers.hostConfig)) message.addResult(line);
    for (const std::string& line : networkScanLines(answers.networkScan)) message.addResult(line);
}

// Every line of the reply, admitted or not.
inline std::list<std::string> replyLines(const ByteBuffer& received) {
    ServiceMessage message(received);
    addServiceLines(message);
    std::list<std::string> lines;
    message.copyResults(lines);
    return lines;
}

// The lines as decodeReply leaves them: the admitted ones.
inline std::list<std::string> decodeReply(const ByteBuffer& received) {
    std::list<std::string> lines = replyLines(received);
    lines.remove_if([](const std::string& line) { return !admitsReplyLine(line); });
    return lines;
}

inline std::string withoutQuotes(std::string value) {
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return value;
}

// The lines turned into records, unbounded, each line setting its value with setTagValue in a
// record text; `lines` is left empty.
inline void buildAdapterRecords(std::list<std::string>& lines, std::list<std::string>& records) {
    std::string common;
    std::map<std::string, std::string> ports;  // std::string orders byte-wise, as unsigned chars

    while (!lines.empty()) {
        const std::string line = lines.front();
        lines.pop_front();

        const std::size_t first = line.find(' ');
        const std::string key = first == std::string::npos ? std::string() : line.substr(0, first);
        const std::size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);

        if (second != std::string::npos && second - first - 1 <= 1) {
            const std::string port = line.substr(first + 1, second - first - 1);
            std::string& record = ports[port];
            setTagValue(record, "ADAPTERPORT", port);
            setTagValue(record, key, withoutQuotes(line.substr(second + 1)));
            continue;
        }

        std::string value = withoutQuotes(first == std::string::npos ? line : line.substr(first + 1));
        if (key == "MACUAA") {
            const std::array<std::uint8_t, 6> bytes = macWireBytes(value);
            value = hexText(bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
        }
        setTagValue(common, key, value);
    }

    for (const auto& port : ports) records.push_back(port.second + common);
}

// The records of one reply as a pass keeps them: the admitted lines, then the pass's
// SUBNETADDRESS and BROADCASTADDRESS lines (addresses in host order), built into records, of
// which the ports that sort first are kept within the per-reply bounds. `replyLines` is left
// empty.
inline void buildReplyRecords(std::list<std::string>& replyLines, std::uint32_t subnet, std::uint32_t broadcast,
                              std::list<std::string>& records) {
    replyLines.remove_if([](const std::string& line) { return !admitsReplyLine(line); });
    replyLines.push_back("SUBNETADDRESS " + addressToText(subnet));
    replyLines.push_back("BROADCASTADDRESS " + addressToText(broadcast));
    std::list<std::string> built;
    buildAdapterRecords(replyLines, built);
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (std::string& record : built) {
        if (count == kMaxRecordsPerReply || record.size() > kMaxRecordBytesPerReply - bytes) break;
        ++count;
        bytes += record.size();
        records.push_back(std::move(record));
    }
}

// True when every element of the filter has the same value in the record (an absent element
// counts as empty): listTags of the filter, getTagValue of each name in both texts.
inline bool matchesFilter(const std::string& record, const std::string& filter) {
    if (filter.empty()) return true;
    std::list<std::string> names;
    listTags(filter, names);
    for (const std::string& name : names) {
        std::string wanted;
        std::string actual;
        getTagValue(filter, name, wanted);
        getTagValue(record, name, actual);
        if (wanted != actual) return false;
    }
    return true;
}

}  // namespace straightforward
