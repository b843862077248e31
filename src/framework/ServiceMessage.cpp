#include "framework/ServiceMessage.h"

#include <utility>

ServiceMessage::ServiceMessage()
    : header_{0, 0, 0, 0, 0, 0},
      body_(std::uint32_t{0}, 0xFF),
      results_(&ownResults_),
      received_(nullptr),
      bodyMade_(true),
      recordsOffset_(0) {}

ServiceMessage::ServiceMessage(const ByteBuffer& received)
    : header_{0, 0, 0, 0, 0, 0},
      body_(std::uint32_t{0}, 0xFF),
      results_(&ownResults_),
      received_(&received),
      bodyMade_(false),
      recordsOffset_(0) {
    readHeader();
}

ServiceMessage::ServiceMessage(const ByteBuffer& received, TextLines& results)
    : header_{0, 0, 0, 0, 0, 0},
      body_(std::uint32_t{0}, 0xFF),
      results_(&results),
      received_(&received),
      bodyMade_(false),
      recordsOffset_(0) {
    readHeader();
}

void ServiceMessage::readHeader() {
    // The only received bytes read here: the fixed header, once its length is known to be
    // there. The records after it are read by the protocol's bounded cursor.
    if (received_->remaining() < kHeaderSize) return;
    const std::uint8_t* const bytes = received_->data();
    for (int i = 0; i < kHeaderWords; ++i)
        header_[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    recordsOffset_ = kHeaderSize;
}

ServiceMessage::~ServiceMessage() = default;

void ServiceMessage::addQuestion(const ByteBuffer& question) {
    if (question.remaining() == 0) return;
    questions_.push_back(question);
    // Word 2 counts the questions, in step with what serialize appends.
    ++header_[2];
}

ByteBuffer& ServiceMessage::body() {
    if (!bodyMade_) {
        body_ = *received_;
        body_.skip(recordsOffset_, false);
        bodyMade_ = true;
    }
    return body_;
}

void ServiceMessage::serialize(ByteBuffer& out) {
    // This is the body itself, not a copy, so a second call would append the header and questions
    // again.
    ByteBuffer& written = body();
    for (const std::uint16_t word : header_) written.appendU16(word);
    for (const ByteBuffer& question : questions_) written.append(question);
    out = written;
}

void ServiceMessage::addResult(std::string_view text) { results_->append(text); }

void ServiceMessage::copyResults(std::list<std::string>& out) const {
    out.clear();
    for (std::size_t at = 0; at < results_->size(); ++at) out.emplace_back((*results_)[at]);
}

void ServiceMessage::takeResults(TextLines& out) {
    if (&out == results_) return;
    out = std::move(*results_);
    results_->clear();
}

void ServiceMessage::setAnswers(const Answer* answers, std::size_t count) {
    answersSought_ = true;
    answerCount_ = count < kMaxAnswers ? count : kMaxAnswers;
    for (std::size_t at = 0; at < answerCount_; ++at) answers_[at] = answers[at];
}

const ServiceMessage::Answer* ServiceMessage::findAnswer(std::string_view label) const {
    for (std::size_t at = 0; at < answerCount_; ++at)
        if (answers_[at].label == label) return &answers_[at];
    return nullptr;
}

std::uint16_t ServiceMessage::header(int index) const {
    return index >= 0 && index < kHeaderWords ? header_[index] : 0;
}

const ByteBuffer& ServiceMessage::datagram() const {
    // Static, so the returned reference stays valid when there is no received buffer.
    static const ByteBuffer none(std::uint32_t{0}, 0xFF);
    return received_ != nullptr ? *received_ : none;
}
