#include "protocol/DnsReply.h"

#include <array>
#include <cstring>
#include <string_view>

#include "protocol/ReplyCursor.h"

namespace {

const std::size_t kNameLimit = 260;  // the longest owner name the reader assembles
const std::uint16_t kTypeTxt = 16;  // RFC 1035, 3.2.2
// RFC 1035, 4.1.1: six 16-bit words; the question count (QDCOUNT) is the third.
const std::size_t kHeaderSize = 12;
const std::size_t kQuestionCountAt = 4;
// RFC 1035, 4.1.2: QTYPE and QCLASS after a question's name.
const std::size_t kQuestionFixedSize = 4;
// RFC 1035, 4.1.3: TYPE, then CLASS and TTL, then RDLENGTH.
const std::size_t kClassAndTtlSize = 2 + 4;
// RFC 1035, 4.1.4 marks a pointer with both top bits; where a name's own label length is due,
// either bit makes one here (a label has at most 63 bytes, 3.1).
const std::uint8_t kPointerBits = 0xC0;
const std::uint8_t kPointerHighMask = 0x3F;
// Pointers followed for one name: a DNS-SD instance name needs three or four.
const int kMaxPointerJumps = 8;

// The owner name being assembled, in a fixed area of the name limit's size.
class NameText {
public:
    void clear() { size_ = 0; }
    bool empty() const { return size_ == 0; }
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
    std::array<char, kNameLimit> bytes_;  // only the first size_ bytes are ever read
    std::size_t size_ = 0;
};

// Labels are mostly a few bytes long, for which a loop beats a call; longer ones are searched for
// their end a word at a time.
const std::size_t kShortLabel = 16;

// Where the first zero byte of `count` bytes lies, or `count`. Eight bytes at a time: a word holds
// a zero byte exactly when subtracting one from every byte borrows into the top bit of a byte
// whose top bit was clear; the word that does is then looked at byte by byte.
std::size_t firstZero(const std::uint8_t* bytes, std::size_t count) {
    // Long runs are memchr's, whose wider words pay for its call.
    constexpr std::size_t kLong = 32;
    if (count > kLong) {
        const void* const zero = std::memchr(bytes, 0, count);
        return zero == nullptr ? count : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes);
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kTops = 0x8080808080808080ull;
    std::size_t at = 0;
    for (; count - at >= 8; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        if ((word - kOnes) & ~word & kTops) break;
    }
    while (at < count && bytes[at] != 0) ++at;
    return at;
}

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
bool appendPointerRun(const ReplyCursor& reply, std::size_t target, NameText& name) {
    for (int jumps = 1;; ++jumps) {
        // The byte at the target is the length of the label whose characters the run starts
        // with; the first label length after the target is due after them.
        ReplyCursor head = reply.at(target);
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
        std::size_t boundary = target + 1 + length;

        ReplyCursor run = head;
        std::size_t position = target + 1;
        std::size_t next = 0;
        for (;;) {
            if (position == boundary) {
                std::uint8_t byte = 0;
                if (!run.readU8(byte)) return false;
                if (byte == 0) return true;
                if (isNestedPointer(byte)) {
                    std::uint8_t low = 0;
                    if (!run.readU8(low)) return false;
                    next = pointerTarget(byte, low);
                    break;
                }
                if (name.full()) return false;
                name.push(byte);
                ++position;
                boundary = position + byte;
                continue;
            }
            const std::size_t due = boundary - position;
            if (due <= kShortLabel) {
                std::uint8_t byte = 0;
                if (!run.readU8(byte)) return false;
                if (byte == 0) return true;
                if (name.full()) return false;
                name.push(byte);
                ++position;
                continue;
            }
            // A long label's characters, taken at once: they end at a zero byte among them, and a
            // run that reaches the end of the bytes first is malformed.
            const std::size_t count = due < run.remaining() ? due : run.remaining();
            const std::uint8_t* bytes = nullptr;
            run.readSpan(count, bytes);
            const std::size_t zero = firstZero(bytes, count);
            if (zero < count) return name.append(bytes, zero);
            if (count < due || !name.append(bytes, count)) return false;
            position += count;
        }
        if (next >= target || jumps == kMaxPointerJumps) return false;
        target = next;
    }
}

// One name at the cursor (RFC 1035, 3.1: length-prefixed labels up to a zero byte, or up to a
// pointer, 4.1.4). False when it is malformed; an empty name is not malformed.
bool readName(const ReplyCursor& reply, ReplyCursor& cursor, NameText& name) {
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

// Walks the records from `offset` until every service has its answer or the walk ends (a
// malformed record, an empty owner name, the end of the datagram). Only the name of a TXT
// record is searched for the labels; every name is read whole, since a malformed one ends the
// walk whatever its record's type.
void walkRecords(const ReplyCursor& reply, std::size_t offset, ServiceAnswers& found, NameText& name, bool anyWillDo) {
    std::size_t missing = 0;
    for (const TxtAnswer& answer : found.of)
        if (!answer.found) ++missing;
    if (anyWillDo && missing < kServiceCount) return;
    ReplyCursor records = reply.at(offset);
    while (missing > 0 && records.remaining() > 0) {
        if (!readName(reply, records, name) || name.empty()) return;
        std::uint16_t type = 0;
        std::uint16_t dataLength = 0;
        if (!records.readU16(type) || !records.skip(kClassAndTtlSize) || !records.readU16(dataLength)) return;
        const std::size_t dataOffset = records.offset();
        if (!records.skip(dataLength)) return;
        if (type != kTypeTxt) continue;
        for (std::size_t service = 0; service < kServiceCount; ++service) {
            TxtAnswer& answer = found.of[service];
            if (answer.found || !name.contains(kServiceLabels[service])) continue;
            answer = TxtAnswer{true, static_cast<std::uint32_t>(dataOffset), dataLength};
            --missing;
            if (anyWillDo) return;
        }
    }
}

// Where the records after `count` questions begin (RFC 1035, 4.1.2); false when the questions
// do not lie whole in the datagram.
bool skipQuestions(const ReplyCursor& reply, std::size_t offset, std::uint16_t count, NameText& name,
                   std::size_t& end) {
    ReplyCursor questions = reply.at(offset);
    for (std::uint16_t question = 0; question < count; ++question)
        if (!readName(reply, questions, name) || !questions.skip(kQuestionFixedSize)) return false;
    end = questions.offset();
    return true;
}

}  // namespace

namespace {

// Both walks; with `anyWillDo` they end at the first answer of either service.
bool searchAnswers(const std::uint8_t* data, std::size_t size, ServiceAnswers& answers, bool anyWillDo) {
    answers = ServiceAnswers{};
    const ReplyCursor reply(data, size);
    std::size_t recordsOffset = 0;
    std::uint16_t questions = 0;
    if (reply.remaining() >= kHeaderSize) {
        recordsOffset = kHeaderSize;
        questions = static_cast<std::uint16_t>((data[kQuestionCountAt] << 8) | data[kQuestionCountAt + 1]);
    }
    NameText name;
    walkRecords(reply, recordsOffset, answers, name, anyWillDo);
    if (answers.any() || questions == 0) return answers.any();
    std::size_t afterQuestions = 0;
    if (skipQuestions(reply, recordsOffset, questions, name, afterQuestions))
        walkRecords(reply, afterQuestions, answers, name, anyWillDo);
    return answers.any();
}

}  // namespace

bool findServiceAnswers(const std::uint8_t* data, std::size_t size, ServiceAnswers& answers) {
    return searchAnswers(data, size, answers, false);
}

bool holdsServiceAnswer(const std::uint8_t* data, std::size_t size) {
    ServiceAnswers answers;
    return searchAnswers(data, size, answers, true);
}

bool readCharacterString(ReplyCursor& data, std::string_view& text) {
    ReplyCursor next = data;
    std::uint8_t length = 0;
    const std::uint8_t* bytes = nullptr;
    if (!next.readU8(length) || !next.readSpan(length, bytes)) return false;
    data = next;
    // A string ends at its first NUL: what follows it never becomes text of a record.
    text = std::string_view(reinterpret_cast<const char*>(bytes), firstZero(bytes, length));
    return true;
}
