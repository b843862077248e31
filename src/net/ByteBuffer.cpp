#include "net/ByteBuffer.h"

#include <cstring>
#include <functional>

ByteBuffer::ByteBuffer(std::uint32_t count, std::uint8_t fill)
    : storage_(count, fill), readOffset_(0), errorCode_(0), auxCode_(0) {}

ByteBuffer::ByteBuffer(const void* bytes, std::uint32_t count) : ByteBuffer(0u, 0xFF) {
    if (bytes != nullptr) {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        storage_.assign(first, first + count);
    }
}

ByteBuffer::ByteBuffer(const std::string& text)
    : storage_(text.begin(), text.end()), readOffset_(0), errorCode_(0), auxCode_(0) {}

ByteBuffer::ByteBuffer(const ByteBuffer& other)
    : storage_(other.storage_.begin() + static_cast<std::ptrdiff_t>(other.readOffset_), other.storage_.end()),
      readOffset_(0),
      errorCode_(other.errorCode_),
      auxCode_(other.auxCode_) {}

// Same result as the copy constructor: only the content and both codes. Assigning a buffer to
// itself changes nothing.
ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        storage_.assign(other.storage_.begin() + static_cast<std::ptrdiff_t>(other.readOffset_), other.storage_.end());
        readOffset_ = 0;
        errorCode_ = other.errorCode_;
        auxCode_ = other.auxCode_;
    }
    return *this;
}

ByteBuffer::~ByteBuffer() = default;

std::uint32_t ByteBuffer::remaining() const { return static_cast<std::uint32_t>(storage_.size() - readOffset_); }

const std::uint8_t* ByteBuffer::data() const { return storage_.data() + readOffset_; }

void ByteBuffer::skip(std::uint32_t count, bool compact) {
    if (remaining() >= count) readOffset_ += count;
    if (compact) {
        // A fresh vector, so that storage holds exactly the remaining bytes (shrink_to_fit
        // is only a request).
        std::vector<std::uint8_t>(storage_.begin() + static_cast<std::ptrdiff_t>(readOffset_), storage_.end())
            .swap(storage_);
        readOffset_ = 0;
    }
}

void ByteBuffer::setErrorCode(std::uint32_t code) { errorCode_ = code; }

void ByteBuffer::setAuxCode(std::uint32_t code) { auxCode_ = code; }

std::uint32_t ByteBuffer::getAuxCode() const { return auxCode_; }

std::uint32_t ByteBuffer::getErrorCode() const { return errorCode_; }

// Null bytes append nothing, whatever the count (as the constructor from bytes).
void ByteBuffer::append(const void* bytes, std::uint32_t count) {
    if (bytes == nullptr) return;
    appendBytes(static_cast<const std::uint8_t*>(bytes), count);
}

void ByteBuffer::append(const ByteBuffer& other) { appendBytes(other.data(), other.remaining()); }

void ByteBuffer::appendU16(std::uint16_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
    appendBytes(bytes, sizeof bytes);
}

void ByteBuffer::appendU32(std::uint32_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>((value >> 16) & 0xFF),
                                  static_cast<std::uint8_t>((value >> 8) & 0xFF), static_cast<std::uint8_t>(value & 0xFF)};
    appendBytes(bytes, sizeof bytes);
}

void ByteBuffer::appendBytes(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    // The bytes may lie in this buffer's own storage (b.append(b), or a pointer from data()):
    // growing the storage would free them before they are copied, so copy them out first.
    const std::less<const std::uint8_t*> before;
    const std::uint8_t* const begin = storage_.data();
    if (begin != nullptr && !before(bytes, begin) && before(bytes, begin + storage_.size())) {
        const std::vector<std::uint8_t> copy(bytes, bytes + count);
        storage_.insert(storage_.end(), copy.begin(), copy.end());
        return;
    }
    storage_.insert(storage_.end(), bytes, bytes + count);
}

void ByteBuffer::clear() {
    storage_.clear();
    readOffset_ = 0;
    errorCode_ = 0;
    auxCode_ = 0;
}

bool ByteBuffer::takeLast(void* out, std::uint32_t count) {
    if (remaining() < count) return false;
    readOffset_ = storage_.size() - count;
    if (count != 0) std::memcpy(out, data(), count);
    return true;
}
