#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A bounded read position over received bytes. Every read says whether the bytes were there;
// a read that would pass the end fails and leaves the position where it was, so no code that
// reads through a cursor can look outside the bytes it was given.
class ReplyCursor {
public:
    ReplyCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0), offset_(0) {}

    // The readers that a record walk calls for every byte or field are defined here, so that
    // they compile into the walk itself.
    bool readU8(std::uint8_t& out) {
        if (remaining() < 1) return false;
        out = data_[offset_];
        offset_ += 1;
        return true;
    }
    // Big-endian.
    bool readU16(std::uint16_t& out) {
        if (remaining() < 2) return false;
        out = static_cast<std::uint16_t>((data_[offset_] << 8) | data_[offset_ + 1]);
        offset_ += 2;
        return true;
    }
    bool readU32(std::uint32_t& out);
    bool skip(std::size_t count) {
        if (remaining() < count) return false;
        offset_ += count;
        return true;
    }
    // The next `count` bytes as they are.
    bool readBytes(std::size_t count, std::string& out);
    // The next `count` bytes in place: `out` points at them inside the range.
    bool readSpan(std::size_t count, const std::uint8_t*& out) {
        if (remaining() < count) return false;
        out = data_ + offset_;
        offset_ += count;
        return true;
    }
    // A cursor over just the next `count` bytes (its offsets count from their first byte);
    // this cursor moves past them.
    bool slice(std::size_t count, ReplyCursor& out) {
        if (remaining() < count) return false;
        out = ReplyCursor(data_ + offset_, count);
        offset_ += count;
        return true;
    }

    std::size_t remaining() const { return size_ - offset_; }
    // From the first byte of the whole range, not from where this cursor started.
    std::size_t offset() const { return offset_; }
    // A fresh cursor over the same bytes, placed at an absolute offset; an offset past the end
    // gives a cursor with nothing left to read.
    ReplyCursor at(std::size_t offset) const;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_;
};
