#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A bounded read position over received bytes. Every read says whether the bytes were there;
// a read that would pass the end fails and leaves the position where it was, so no code that
// reads through a cursor can look outside the bytes it was given.
class ReplyCursor {
public:
    ReplyCursor(const std::uint8_t* data, std::size_t size);

    bool readU8(std::uint8_t& out);
    // Big-endian.
    bool readU16(std::uint16_t& out);
    bool readU32(std::uint32_t& out);
    bool skip(std::size_t count);
    // The next `count` bytes as they are.
    bool readBytes(std::size_t count, std::string& out);
    // The next `count` bytes in place: `out` points at them inside the range.
    bool readSpan(std::size_t count, const std::uint8_t*& out);
    // A cursor over just the next `count` bytes (its offsets count from their first byte);
    // this cursor moves past them.
    bool slice(std::size_t count, ReplyCursor& out);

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
