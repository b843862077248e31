#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "net/ByteBuffer.h"

// A DNS-format discovery message while it is built (questions added by the service entries,
// then serialized once) or read (the header taken from a received datagram, the service entries
// reading their answers from the body and adding the texts as results).
class ServiceMessage {
public:
    // RFC 1035, 4.1.1: six 16-bit words (id, flags, question, answer, authority and
    // additional count), big-endian.
    static constexpr std::uint32_t kHeaderSize = 12;
    static constexpr int kHeaderWords = 6;

    // Empty: header all 0, empty body, no questions, no results.
    ServiceMessage();
    // The body is a copy of the buffer's content. With at least 12 bytes the header is read
    // from them and the body's read position moves past them (without compacting); with fewer
    // the header stays all 0 and the read position at the first byte.
    explicit ServiceMessage(const ByteBuffer& received);
    virtual ~ServiceMessage();
    ServiceMessage(const ServiceMessage&) = delete;
    ServiceMessage& operator=(const ServiceMessage&) = delete;

    // A copy of a non-empty question record, counted in the header; an empty buffer is ignored.
    virtual void addQuestion(const ByteBuffer& question);
    virtual ByteBuffer& body();
    // Appends the header and the questions to the body and copies the body's content to `out`.
    // Meant to be called once: a second call appends them again.
    virtual void serialize(ByteBuffer& out);

    void addResult(const std::string& text);
    // Replaces the list's texts with the results, in order.
    void copyResults(std::list<std::string>& out) const;

    // Header word 0 to 5 in host order; 0 for any other index.
    std::uint16_t header(int index) const;
    std::uint16_t questionCount() const { return header_[2]; }

    // The received datagram whole (empty for a message being built) and where its records
    // begin (12 after a header, else 0): what compression pointers of a reply are counted in.
    const ByteBuffer& datagram() const { return datagram_; }
    std::uint32_t recordsOffset() const { return recordsOffset_; }

private:
    std::uint16_t header_[kHeaderWords];
    ByteBuffer body_;
    std::list<ByteBuffer> questions_;
    std::list<std::string> results_;
    ByteBuffer datagram_;
    std::uint32_t recordsOffset_;
};
