#include "text/TextLines.h"

TextLines::TextLines(TextLines&& other) noexcept
    : text_(std::move(other.text_)),
      used_(std::exchange(other.used_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      spans_(std::move(other.spans_)) {
    other.spans_.clear();
}

TextLines& TextLines::operator=(TextLines&& other) noexcept {
    if (this != &other) {
        text_ = std::move(other.text_);
        used_ = std::exchange(other.used_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        spans_ = std::move(other.spans_);
        other.spans_.clear();
    }
    return *this;
}

// Only ever grows: a reader that keeps one object for reply after reply asks for each reply's
// room.
void TextLines::reserve(std::size_t bytes, std::size_t lines) {
    if (capacity_ < bytes) grow(bytes - used_);  // used_ <= capacity_ < bytes
    spans_.reserve(lines);
}

void TextLines::grow(std::size_t more) {
    std::size_t capacity = capacity_ < 64 ? 64 : 2 * capacity_;
    if (capacity < used_ + more) capacity = used_ + more;
    std::unique_ptr<char[]> text(new char[capacity]);
    if (used_ != 0) std::memcpy(text.get(), text_.get(), used_);
    text_ = std::move(text);
    capacity_ = capacity;
}

std::vector<std::string_view> TextLines::views() const {
    std::vector<std::string_view> lines;
    lines.reserve(spans_.size());
    for (std::size_t at = 0; at < spans_.size(); ++at) lines.push_back((*this)[at]);
    return lines;
}
