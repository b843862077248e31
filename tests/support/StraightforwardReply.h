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

// The strings of the service's TXT answer in a whole datagram whose records start
// `recordsOffset` bytes in.
inline std::vector<std::string> findTxtStrings(const std::uint8_t* datagram, std::uint32_t size,
                                               std::uint32_t recordsOffset, const std::string& serviceLabel) {
    ReplyCursor data(nullptr, 0);
    if (!findTxtData(ReplyCursor(datagram, size), 0, recordsOffset, serviceLabel, data)) return {};
    return characterStrings(data);
}

inline std::vector<std::string> findTxtStrings(const ByteBuffer& datagram, std::uint32_t recordsOffset,
                                               const std::string& serviceLabel) {
    return findTxtStrings(datagram.data(), datagram.remaining(), recordsOffset, serviceLabel);
}

// The same in the body of a received message, its header out of reach.
inline std::vector<std::string> findTxtStrings(const ByteBuffer& body, const std::string& serviceLabel) {
    ReplyCursor data(nullptr, 0);
    if (!findTxtData(ReplyCursor(body.data(), body.remaining()), ServiceMessage::kHeaderSize, 0, serviceLabel, data))
        return {};
    return characterStrings(data);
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
    for (const std::string& line :
         hostConfigLines(findTxtStrings(message.datagram(), message.recordsOffset(), std::string(kHostConfigLabel))))
        message.addResult(line);
    for (const std::string& line :
         networkScanLines(findTxtStrings(message.datagram(), message.recordsOffset(), std::string(kNetworkScanLabel))))
        message.addResult(line);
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
