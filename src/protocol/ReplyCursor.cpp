#include "protocol/ReplyCursor.h"

ReplyCursor::ReplyCursor(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(data ? size : 0), offset_(0) {}

bool ReplyCursor::readU8(std::uint8_t& out) {
    if (remaining() < 1) return false;
    out = data_[offset_];
    offset_ += 1;
    return true;
}

bool ReplyCursor::readU16(std::uint16_t& out) {
    if (remaining() < 2) return false;
    out = static_cast<std::uint16_t>((data_[offset_] << 8) | data_[offset_ + 1]);
    offset_ += 2;
    return true;
}

bool ReplyCursor::readU32(std::uint32_t& out) {
    if (remaining() < 4) return false;
    out = (static_cast<std::uint32_t>(data_[offset_]) << 24) |
          (static_cast<std::uint32_t>(data_[offset_ + 1]) << 16) |
          (static_cast<std::uint32_t>(data_[offset_ + 2]) << 8) |
          static_cast<std::uint32_t>(data_[offset_ + 3]);
    offset_ += 4;
    return true;
}

bool ReplyCursor::skip(std::size_t count) {
    if (remaining() < count) return false;
    offset_ += count;
    return true;
}

bool ReplyCursor::readBytes(std::size_t count, std::string& out) {
    if (remaining() < count) return false;
    if (count == 0) {
        out.clear();
        return true;
    }
    out.assign(reinterpret_cast<const char*>(data_ + offset_), count);
    offset_ += count;
    return true;
}

bool ReplyCursor::readSpan(std::size_t count, const std::uint8_t*& out) {
    if (remaining() < count) return false;
    out = data_ + offset_;
    offset_ += count;
    return true;
}

bool ReplyCursor::slice(std::size_t count, ReplyCursor& out) {
    if (remaining() < count) return false;
    out = ReplyCursor(data_ + offset_, count);
    offset_ += count;
    return true;
}

ReplyCursor ReplyCursor::at(std::size_t offset) const {
    ReplyCursor cursor(data_, size_);
    cursor.offset_ = offset < size_ ? offset : size_;
    return cursor;
}
