#include "protocol/AdapterRecords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "protocol/NcfPacket.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"

namespace {

std::string withoutQuotes(std::string value) {
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return value;
}

// The twelve reversed-bit digits of a reply's MACUAA line as the MACUAA form.
std::string macuaaForm(const std::string& wireDigits) {
    const std::array<std::uint8_t, 6> bytes = macWireBytes(wireDigits);
    return hexText(bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
}

}  // namespace

void buildAdapterRecords(std::list<std::string>& lines, std::list<std::string>& records) {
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
        if (key == "MACUAA") value = macuaaForm(value);
        setTagValue(common, key, value);
    }

    for (const auto& port : ports) records.push_back(port.second + common);
}

namespace {

// Whether `key` is `tag` (upper case) with ASCII case ignored, whatever the locale.
bool equalsIgnoringAsciiCase(std::string_view key, std::string_view tag) {
    if (key.size() != tag.size()) return false;
    for (std::size_t at = 0; at < key.size(); ++at) {
        const char c = key[at];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != tag[at]) return false;
    }
    return true;
}

}  // namespace

bool admitsReplyLine(std::string_view line) {
    for (const char c : line)
        if (c == '<' || c == '>') return false;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return true;  // no key: the line stores nothing
    const std::string_view key = line.substr(0, blank);
    if (!key.empty() && key.front() == '/') return false;
    for (const char c : key) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte == 0x7F) return false;
    }
    return !equalsIgnoringAsciiCase(key, "SUBNETADDRESS") && !equalsIgnoringAsciiCase(key, "BROADCASTADDRESS");
}

void buildReplyRecords(std::list<std::string>& replyLines, std::uint32_t subnet, std::uint32_t broadcast,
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
