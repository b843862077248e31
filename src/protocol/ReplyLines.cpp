#include "protocol/ReplyLines.h"

#include <cstdint>

void ReplyLines::admit() {
    shapes_.clear();
    text_.keepIf([this](std::string_view line) {
        // Scanned in place: a shape made aside and copied would be read back whole right after
        // being written field by field, which stalls the copy.
        if (scanReplyLine(line, shapes_.emplace_back())) return true;
        shapes_.pop_back();
        return false;
    });
}

void ReplyLines::appendOwn(std::string_view key, std::string_view value) {
    text_.append({key, " ", value});
    LineShape& shape = shapes_.emplace_back();
    shape.firstBlank = static_cast<std::uint32_t>(key.size());
    const std::size_t blank = value.find(' ');
    if (blank != std::string_view::npos) shape.secondBlank = static_cast<std::uint32_t>(key.size() + 1 + blank);
    shape.quoted = value.find('"') != std::string_view::npos;
}

void ReplyLines::clear() {
    text_.clear();
    shapes_.clear();
}
