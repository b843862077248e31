/*
 * Holds the cursor's out-of-line reads, which check the remaining bytes before touching data or
 * position.
 */
#include "protocol/ReplyCursor.h"

bool ReplyCursor::readU32(std::uint32_t& out) {
    if (remaining() < 4) return false;
    out = (static_cast<std::uint32_t>(data_[offset_]) << 24) |
          (static_cast<std::uint32_t>(data_[offset_ + 1]) << 16) |
          (static_cast<std::uint32_t>(data_[offset_ + 2]) << 8) |
          static_cast<std::uint32_t>(data_[offset_ + 3]);
    offset_ += 4;
    return true;
}

bool ReplyCursor::readBytes(std::size_t count, std::string& out) {
    if (remaining() < count) return false;
    // An empty cursor may hold a null pointer, so zero bytes are answered without using it.
    if (count == 0) {
        out.clear();
        return true;
    }
    out.assign(reinterpret_cast<const char*>(data_ + offset_), count);
    offset_ += count;
    return true;
}

ReplyCursor ReplyCursor::at(std::size_t offset) const {
    ReplyCursor cursor(data_, size_);
    // Clamping keeps remaining(), an unsigned subtraction, from wrapping.
    cursor.offset_ = offset < size_ ? offset : size_;
    return cursor;
}
