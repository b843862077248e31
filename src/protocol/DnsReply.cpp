#include "protocol/DnsReply.h"

#include "protocol/ReplyCursor.h"

namespace {

const std::size_t kNameLimit = 260;  // the longest owner name the reader assembles
const std::uint16_t kTypeTxt = 16;
const std::uint8_t kPointerBits = 0xC0;  // either top bit set: a compression pointer
const std::uint8_t kPointerHighMask = 0x3F;
const std::size_t kHeaderSize = 12;

// The received bytes as the reader sees them. `bytes` starts `hidden` bytes into the
// datagram; compression pointers count from the datagram's first byte, so the first `hidden`
// bytes are counted but out of reach.
struct ReplyBytes {
    ReplyCursor bytes;
    std::size_t hidden;
};

bool appendLimited(std::string& name, const std::string& part) {
    if (part.size() > kNameLimit - name.size()) return false;
    name += part;
    return true;
}

// The raw run that a compression pointer to `target` stands for: the bytes from target + 1 up
// to the next zero byte. No zero byte before the end means the run reaches past the datagram.
bool appendPointerRun(const ReplyBytes& reply, std::size_t target, std::string& name) {
    if (target + 1 < reply.hidden) return false;
    ReplyCursor run = reply.bytes.at(target + 1 - reply.hidden);
    std::uint8_t byte = 0;
    while (run.readU8(byte)) {
        if (byte == 0) return true;
        if (name.size() == kNameLimit) return false;
        name.push_back(static_cast<char>(byte));
    }
    return false;
}

// One owner name at the cursor. False when it is malformed; an empty name is not malformed.
bool readOwnerName(const ReplyBytes& reply, ReplyCursor& cursor, std::string& name) {
    name.clear();
    std::uint8_t length = 0;
    for (;;) {
        if (!cursor.readU8(length)) return false;
        if (length == 0) return true;
        if (length & kPointerBits) {
            std::uint8_t low = 0;
            if (!cursor.readU8(low)) return false;
            const std::size_t target = (static_cast<std::size_t>(length & kPointerHighMask) << 8) | low;
            // A pointer ends the name; its run is copied, never followed further.
            return appendPointerRun(reply, target, name);
        }
        std::string label;
        if (!cursor.readBytes(length, label) || !appendLimited(name, label)) return false;
    }
}

// The data of the first TXT record whose owner name holds the label, or false.
bool findTxtData(const ReplyBytes& reply, ReplyCursor records, const std::string& label, ReplyCursor& data) {
    std::string name;
    while (records.remaining() > 0) {
        if (!readOwnerName(reply, records, name) || name.empty()) return false;
        std::uint16_t type = 0;
        std::uint16_t dataLength = 0;
        ReplyCursor recordData(nullptr, 0);
        if (!records.readU16(type) || !records.skip(2 + 4) || !records.readU16(dataLength) ||
            !records.slice(dataLength, recordData))
            return false;
        if (type == kTypeTxt && name.find(label) != std::string::npos) {
            data = recordData;
            return true;
        }
    }
    return false;
}

std::vector<std::string> readCharacterStrings(ReplyCursor data) {
    std::vector<std::string> strings;
    std::uint8_t length = 0;
    std::string text;
    while (data.readU8(length) && data.readBytes(length, text)) strings.push_back(text);
    return strings;
}

std::vector<std::string> txtStrings(const ReplyBytes& reply, ReplyCursor records, const std::string& label) {
    ReplyCursor data(nullptr, 0);
    if (!findTxtData(reply, records, label, data)) return {};
    return readCharacterStrings(data);
}

}  // namespace

std::vector<std::string> findTxtStrings(const std::uint8_t* datagram, std::uint32_t size,
                                        std::uint32_t recordsOffset, const std::string& serviceLabel) {
    const ReplyBytes reply{ReplyCursor(datagram, size), 0};
    return txtStrings(reply, reply.bytes.at(recordsOffset), serviceLabel);
}

std::vector<std::string> findTxtStrings(const ByteBuffer& datagram, std::uint32_t recordsOffset,
                                        const std::string& serviceLabel) {
    return findTxtStrings(datagram.data(), datagram.remaining(), recordsOffset, serviceLabel);
}

std::vector<std::string> findTxtStrings(const ByteBuffer& body, const std::string& serviceLabel) {
    const ReplyBytes reply{ReplyCursor(body.data(), body.remaining()), kHeaderSize};
    return txtStrings(reply, reply.bytes, serviceLabel);
}

std::vector<std::string> hostConfigLines(const std::vector<std::string>& strings) {
    std::vector<std::string> lines;
    for (const std::string& text : strings)
        if (!text.empty()) lines.push_back(text);
    return lines;
}

std::vector<std::string> networkScanLines(const std::vector<std::string>& strings) {
    std::vector<std::string> lines;
    for (std::string text : strings) {
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) text[equals] = ' ';
        lines.push_back(text);
    }
    return lines;
}
