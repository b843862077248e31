#include "protocol/ReplyLines.h"

#include <cstdint>

void ReplyLines::admit() {
    shapes_.clear();
    text_.keepIf([this](std::string_view line) {
        LineShape shape;
        if (!scanReplyLine(line, shape)) return false;
        shapes_.push_back(shape);
        return true;
    });
}

void ReplyLines::appendOwn(std::string_view key, std::string_view value) {
    text_.append({key, " ", value});
    LineShape shape;
    shape.firstBlank = static_cast<std::uint32_t>(key.size());
    const std::size_t blank = value.find(' ');
    if (blank != std::string_view::npos) shape.secondBlank = static_cast<std::uint32_t>(key.size() + 1 + blank);
    shape.quoted = value.find('"') != std::string_view::npos;
    shapes_.push_back(shape);
}

void ReplyLines::clear() {
    text_.clear();
    shapes_.clear();
}
