#include "framework/ServiceMessage.h"

#include <array>
#include <cstring>

ServiceMessage::ServiceMessage()
    : header_{0, 0, 0, 0, 0, 0}, body_(std::uint32_t{0}, 0xFF), datagram_(std::uint32_t{0}, 0xFF), recordsOffset_(0) {}

ServiceMessage::ServiceMessage(const ByteBuffer& received)
    : header_{0, 0, 0, 0, 0, 0}, body_(received), datagram_(received), recordsOffset_(0) {
    // The only received bytes read here: the fixed header, once its length is known to be
    // there. The records after it are read by the protocol's bounded cursor.
    if (body_.remaining() < kHeaderSize) return;
    std::array<std::uint8_t, kHeaderSize> bytes;
    std::memcpy(bytes.data(), body_.data(), kHeaderSize);
    for (int i = 0; i < kHeaderWords; ++i)
        header_[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    body_.skip(kHeaderSize, false);
    recordsOffset_ = kHeaderSize;
}

ServiceMessage::~ServiceMessage() = default;

void ServiceMessage::addQuestion(const ByteBuffer& question) {
    if (question.remaining() == 0) return;
    questions_.push_back(question);
    ++header_[2];
}

ByteBuffer& ServiceMessage::body() { return body_; }

void ServiceMessage::serialize(ByteBuffer& out) {
    for (const std::uint16_t word : header_) body_.appendU16(word);
    for (const ByteBuffer& question : questions_) body_.append(question);
    out = body_;
}

void ServiceMessage::addResult(const std::string& text) { results_.push_back(text); }

void ServiceMessage::copyResults(std::list<std::string>& out) const { out.assign(results_.begin(), results_.end()); }

std::uint16_t ServiceMessage::header(int index) const {
    return index >= 0 && index < kHeaderWords ? header_[index] : 0;
}
