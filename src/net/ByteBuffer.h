#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The one byte container: a growable byte array with a read position and two status words.
// The content is what lies between the read position and the end; bytes before the read
// position stay in storage but no reader, copy or append sees them.
class ByteBuffer {
public:
    // `count` copies of `fill`. An empty buffer "(0, 0xFF)" must be written
    // ByteBuffer(std::uint32_t{0}, 0xFF) or ByteBuffer(0u, 0xFF): a literal 0 is also a null
    // pointer, so ByteBuffer(0, 0xFF) is ambiguous with the constructor below.
    ByteBuffer(std::uint32_t count, std::uint8_t fill);
    // A copy of `count` bytes; null bytes give an empty buffer whatever the count.
    ByteBuffer(const void* bytes, std::uint32_t count);
    // The text's characters, without a terminating NUL.
    explicit ByteBuffer(const std::string& text);
    // Copies only the source's content (from its read position) and both codes.
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    virtual ~ByteBuffer();

    virtual std::uint32_t remaining() const;
    // The byte at the read position (valid for remaining() bytes).
    virtual const std::uint8_t* data() const;
    // Advances by `count` when that many bytes remain (otherwise nothing moves); with
    // `compact` the remaining bytes then become the whole storage.
    virtual void skip(std::uint32_t count, bool compact);
    virtual void setErrorCode(std::uint32_t code);
    virtual void setAuxCode(std::uint32_t code);
    virtual std::uint32_t getAuxCode() const;
    virtual std::uint32_t getErrorCode() const;
    virtual void append(const void* bytes, std::uint32_t count);
    virtual void append(const ByteBuffer& other);
    // A 16- or 32-bit number in network byte order (big-endian, RFC 1700): every number of the
    // discovery message and of the configuration packet is written through these.
    void appendU16(std::uint16_t value);
    void appendU32(std::uint32_t value);
    virtual void clear();
    // Leaves exactly `count` bytes in the content and copies them to `out`; false (and no
    // change) when fewer remain.
    virtual bool takeLast(void* out, std::uint32_t count);

private:
    // The buffer's base and end are derived: storage_.data() and storage_.data() + storage_.size().
    // The read position is kept as an offset, so it keeps its distance from the start when
    // storage moves (append) and stays valid for copies; 0 <= readOffset_ <= storage_.size().
    void appendBytes(const std::uint8_t* bytes, std::size_t count);

    std::vector<std::uint8_t> storage_;
    std::size_t readOffset_;
    std::uint32_t errorCode_;
    std::uint32_t auxCode_;
};
