#include "protocol/DnsReply.h"

#include <array>
#include <cstring>
#include <string_view>

#include "framework/ServiceMessage.h"
#include "protocol/ReplyCursor.h"

namespace {

const std::size_t kNameLimit = 260;  // the longest owner name the reader assembles
const std::uint16_t kTypeTxt = 16;  // RFC 1035, 3.2.2
// RFC 1035, 4.1.4 marks a pointer with both top bits; where a name's own label length is due,
// either bit makes one here (a label has at most 63 bytes, 3.1).
const std::uint8_t kPointerBits = 0xC0;
const std::uint8_t kPointerHighMask = 0x3F;
// Pointers followed for one name: a DNS-SD instance name needs three or four.
const int kMaxPointerJumps = 8;

// The received bytes as the reader sees them. `bytes` starts `hidden` bytes into the
// datagram; compression pointers count from the datagram's first byte, so the first `hidden`
// bytes are counted but out of reach.
struct ReplyBytes {
    ReplyCursor bytes;
    std::size_t hidden;
};

// The owner name being assembled, in a fixed area of the name limit's size.
class NameText {
public:
    void clear() { size_ = 0; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    bool full() const { return size_ == kNameLimit; }
    void push(std::uint8_t byte) { bytes_[size_++] = static_cast<char>(byte); }
    bool append(const std::uint8_t* bytes, std::size_t count) {
        if (count > kNameLimit - size_) return false;
        std::memcpy(bytes_.data() + size_, bytes, count);
        size_ += count;
        return true;
    }
    bool contains(std::string_view label) const {
        return std::string_view(bytes_.data(), size_).find(label) != std::string_view::npos;
    }

private:
    std::array<char, kNameLimit> bytes_{};
    std::size_t size_ = 0;
};

// Inside a pointer's run only the pointer form of RFC 1035, 4.1.4 (both top bits) counts as a
// nested pointer, so that a run which starts amid a label copies its ASCII text as it is.
bool isNestedPointer(std::uint8_t byte) { return (byte & kPointerBits) == kPointerBits; }

std::size_t pointerTarget(std::uint8_t high, std::uint8_t low) {
    return (static_cast<std::size_t>(high & kPointerHighMask) << 8) | low;
}

// The run that a compression pointer to `target` stands for: the bytes from target + 1 up to
// the next zero byte, length bytes of later labels included. Where a label length is due and a
// pointer stands instead (the pointed-at name itself ends in a pointer, RFC 1035, 4.1.4), that
// pointer is followed the same way. A followed pointer must point before the run that holds
// it, so the runs move strictly backwards and cannot loop; besides, at most kMaxPointerJumps
// runs make one name. Where no pointer is nested the bytes are exactly the raw run.
bool appendPointerRun(const ReplyBytes& reply, std::size_t target, NameText& name) {
    for (int jumps = 1;; ++jumps) {
        // Where the first label length after the target is due; the byte at the target is the
        // length of the label whose characters the run starts with.
        std::size_t boundary = target + 1;
        if (target >= reply.hidden) {
            ReplyCursor head = reply.bytes.at(target - reply.hidden);
            std::uint8_t length = 0;
            if (!head.readU8(length)) return false;
            if (isNestedPointer(length)) {
                std::uint8_t low = 0;
                if (!head.readU8(low)) return false;
                const std::size_t next = pointerTarget(length, low);
                if (next >= target || jumps == kMaxPointerJumps) return false;
                target = next;
                continue;
            }
            boundary += length;
        } else if (target + 1 < reply.hidden) {
            return false;
        }

        ReplyCursor run = reply.bytes.at(target + 1 - reply.hidden);
        std::size_t position = target + 1;
        std::size_t next = 0;
        for (;;) {
            std::uint8_t byte = 0;
            if (!run.readU8(byte)) return false;
            if (byte == 0) return true;
            if (position == boundary) {
                if (isNestedPointer(byte)) {
                    std::uint8_t low = 0;
                    if (!run.readU8(low)) return false;
                    next = pointerTarget(byte, low);
                    break;
                }
                boundary = position + 1 + byte;
            }
            if (name.full()) return false;
            name.push(byte);
            ++position;
        }
        if (next >= target || jumps == kMaxPointerJumps) return false;
        target = next;
    }
}

// One owner name at the cursor (RFC 1035, 3.1: length-prefixed labels up to a zero byte, or
// up to a pointer, 4.1.4). False when it is malformed; an empty name is not malformed.
bool readOwnerName(const ReplyBytes& reply, ReplyCursor& cursor, NameText& name) {
    name.clear();
    std::uint8_t length = 0;
    for (;;) {
        if (!cursor.readU8(length)) return false;
        if (length == 0) return true;
        if (length & kPointerBits) {
            std::uint8_t low = 0;
            if (!cursor.readU8(low)) return false;
            return appendPointerRun(reply, pointerTarget(length, low), name);
        }
        const std::uint8_t* label = nullptr;
        if (!cursor.readSpan(length, label) || !name.append(label, length)) return false;
    }
}

}  // namespace

bool findTxtData(const ReplyCursor& reply, std::size_t hidden, std::size_t recordsOffset, std::string_view serviceLabel,
                 ReplyCursor& data) {
    const ReplyBytes bytes{reply.at(0), hidden};
    ReplyCursor records = bytes.bytes.at(recordsOffset);
    NameText name;
    // The walk ends at a malformed record, an empty owner name or the end of the records.
    while (records.remaining() > 0) {
        if (!readOwnerName(bytes, records, name) || name.empty()) return false;
        // RFC 1035, 4.1.3: TYPE, CLASS, TTL (32 bits), RDLENGTH, then RDLENGTH bytes of RDATA.
        std::uint16_t type = 0;
        std::uint16_t dataLength = 0;
        ReplyCursor recordData(nullptr, 0);
        if (!records.readU16(type) || !records.skip(2 + 4) || !records.readU16(dataLength) ||
            !records.slice(dataLength, recordData))
            return false;
        if (type == kTypeTxt && name.contains(serviceLabel)) {
            data = recordData;
            return true;
        }
    }
    return false;
}

bool readCharacterString(ReplyCursor& data, std::string_view& text) {
    ReplyCursor next = data;
    std::uint8_t length = 0;
    const std::uint8_t* bytes = nullptr;
    if (!next.readU8(length) || !next.readSpan(length, bytes)) return false;
    data = next;
    // A string ends at its first NUL: what follows it never becomes text of a record.
    const void* const nul = std::memchr(bytes, 0, length);
    const std::size_t size = nul == nullptr ? length : static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes);
    text = std::string_view(reinterpret_cast<const char*>(bytes), size);
    return true;
}

bool holdsServiceAnswer(const std::uint8_t* data, std::size_t size) {
    const ReplyCursor reply(data, size);
    // Where ServiceMessage, which decoding reads the datagram with, puts the first record.
    const std::size_t recordsOffset = size >= ServiceMessage::kHeaderSize ? ServiceMessage::kHeaderSize : 0;
    ReplyCursor answer(nullptr, 0);
    return findTxtData(reply, 0, recordsOffset, kHostConfigLabel, answer) ||
           findTxtData(reply, 0, recordsOffset, kNetworkScanLabel, answer);
}
