#include "text/TextLines.h"

// Only ever grows: a reader that keeps one object for reply after reply asks for each reply's
// room, and a string's reserve below its capacity may shrink it before C++20.
void TextLines::reserve(std::size_t bytes, std::size_t lines) {
    if (text_.capacity() < bytes) text_.reserve(bytes);
    spans_.reserve(lines);
}

void TextLines::append(std::string_view line) {
    spans_.emplace_back(text_.size(), line.size());
    text_.append(line);
}

void TextLines::append(std::initializer_list<std::string_view> parts) {
    const std::size_t offset = text_.size();
    for (const std::string_view part : parts) text_.append(part);
    spans_.emplace_back(offset, text_.size() - offset);
}

void TextLines::clear() {
    text_.clear();
    spans_.clear();
}

std::vector<std::string_view> TextLines::views() const {
    std::vector<std::string_view> lines;
    lines.reserve(spans_.size());
    for (std::size_t at = 0; at < spans_.size(); ++at) lines.push_back((*this)[at]);
    return lines;
}
