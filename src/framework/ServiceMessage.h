#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "net/ByteBuffer.h"
#include "text/TextLines.h"

// A DNS-format discovery message while it is built (questions added by the service entries,
// then serialized once) or read (the header taken from a received datagram, the service entries
// reading their answers from it and adding the texts as results).
class ServiceMessage {
public:
    // RFC 1035, 4.1.1: six 16-bit words (id, flags, question, answer, authority and
    // additional count), big-endian.
    static constexpr std::uint32_t kHeaderSize = 12;
    static constexpr int kHeaderWords = 6;

    // Empty: header all 0, empty body, no questions, no results.
    ServiceMessage();
    // A received datagram, read in place: the buffer must outlive the message (a reply is read
    // on the stack of the call that holds its buffer). With at least 12 bytes the header is read
    // from them and the records start after them; with fewer the header stays all 0 and the
    // records start at the first byte.
    explicit ServiceMessage(const ByteBuffer& received);
    ServiceMessage(const ByteBuffer&& received) = delete;
    // The same, with the results appended to `results` (which must outlive the message), so that
    // a reader of reply after reply keeps one buffer for their lines.
    ServiceMessage(const ByteBuffer& received, TextLines& results);
    ServiceMessage(const ByteBuffer&& received, TextLines& results) = delete;
    virtual ~ServiceMessage();
    ServiceMessage(const ServiceMessage&) = delete;
    ServiceMessage& operator=(const ServiceMessage&) = delete;

    // A copy of a non-empty question record, counted in the header; an empty buffer is ignored.
    virtual void addQuestion(const ByteBuffer& question);
    // The body: for a received message a copy of the datagram's content with the read position
    // after the header (made on first use; the entries read the datagram in place), for a
    // message being built what serialize has written.
    virtual ByteBuffer& body();
    // Appends the header and the questions to the body and copies the body's content to `out`.
    // Meant to be called once: a second call appends them again.
    virtual void serialize(ByteBuffer& out);

    void addResult(std::string_view text);
    // The results, for an entry to append its texts in place.
    TextLines& results() { return *results_; }
    // Replaces the list's texts with the results, in order.
    void copyResults(std::list<std::string>& out) const;
    // Hands the results over to `out` (which loses its own lines); the message has none left.
    void takeResults(TextLines& out);

    // Where the answer to each service lies in a received datagram (its data's offset and size),
    // by the label of the service. One search of the reply finds every service's answer; the
    // first entry to read a reply has it made (or it was made when the datagram arrived) and
    // records what it found here, so that each entry reads its own answer without walking the
    // reply again. Labels are views of process-wide constants.
    struct Answer {
        std::string_view label;
        std::uint32_t offset;
        std::uint32_t size;
    };
    static constexpr std::size_t kMaxAnswers = 4;
    bool answersSought() const { return answersSought_; }
    // Marks the reply searched and records what the search found: answers beyond kMaxAnswers
    // are not kept (the discovery asks for two services).
    void setAnswers(const Answer* answers, std::size_t count);
    // The recorded answer for that label, or null when the search found none.
    const Answer* findAnswer(std::string_view label) const;

    // Header word 0 to 5 in host order; 0 for any other index.
    std::uint16_t header(int index) const;
    std::uint16_t questionCount() const { return header_[2]; }

    // The received datagram whole (empty for a message being built) and where its records
    // begin (12 after a header, else 0): what compression pointers of a reply are counted in.
    const ByteBuffer& datagram() const;
    std::uint32_t recordsOffset() const { return recordsOffset_; }

private:
    void readHeader();

    std::uint16_t header_[kHeaderWords];
    ByteBuffer body_;
    std::list<ByteBuffer> questions_;
    TextLines ownResults_;
    TextLines* results_;  // ownResults_, or the caller's
    const ByteBuffer* received_;  // not owned; null for a message being built
    bool bodyMade_;
    std::uint32_t recordsOffset_;
    bool answersSought_ = false;
    std::size_t answerCount_ = 0;
    Answer answers_[kMaxAnswers] = {};
};
