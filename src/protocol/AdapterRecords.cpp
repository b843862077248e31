/*
 * Sorts the lines of a reply into values of one port and values common to all ports, and lets a
 * ReplyRecordBuilder put the records together. buildAdapterRecords() goes over the lines twice,
 * first to bound the text and then to store the values; `records` is touched only at the end.
 * admitsReplyLine() is the filter for those lines and must have been applied before, since
 * buildAdapterRecords() does not check them again.
 */
#include "protocol/AdapterRecords.h"

#include "protocol/ReplyRecordBuilder.h"

namespace {

const std::string_view kAdapterPort = "ADAPTERPORT";
const std::string_view kMacuaa = "MACUAA";
constexpr std::size_t kMacuaaDigits = 12;

}  // namespace

void buildAdapterRecords(const std::vector<std::string_view>& lines, std::list<std::string>& records) {
    std::size_t textBound = 0;
    // Twelve spare bytes are counted for every line, whatever its key: lines of 20 and 30 bytes
    // give 74.
    for (const std::string_view line : lines) textBound += line.size() + kMacuaaDigits;
    ReplyRecordBuilder builder(lines.size(), textBound);

    for (const std::string_view line : lines) {
        const std::size_t first = line.find(' ');
        const std::string_view key = first == std::string_view::npos ? std::string_view() : line.substr(0, first);
        const std::size_t second = first == std::string_view::npos ? std::string_view::npos : line.find(' ', first + 1);
        // At most one character between the first two blanks: the line names a port.
        if (second != std::string_view::npos && second - first - 1 <= 1) {
            const std::string_view port = line.substr(first + 1, second - first - 1);
            builder.setPortValue(port, kAdapterPort, port);
            builder.setPortValue(port, key, builder.withoutQuotes(line.substr(second + 1)));
            continue;
        }
        if (key.empty()) continue;  // a line without a blank stores nothing
        std::string_view value = builder.withoutQuotes(line.substr(first + 1));
        if (key == kMacuaa) value = builder.macuaaForm(value);
        builder.setCommonValue(key, value);
    }

    builder.appendRecords(records, kMaxRecordsPerReply, kMaxRecordBytesPerReply);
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
        // Without the cast a byte from 0x80 up would be negative where char is signed, and its key
        // would be refused as if it held a control byte.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte == 0x7F) return false;
    }
    return !equalsIgnoringAsciiCase(key, "SUBNETADDRESS") && !equalsIgnoringAsciiCase(key, "BROADCASTADDRESS");
}
