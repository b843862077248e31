#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// Text lines kept in one block of text: each line is appended once, in place, and read back as
// a view, so that a reply of n lines costs two allocations, not n strings, and none at all when
// the object is kept for reply after reply. Movable, not copyable.
class TextLines {
public:
    TextLines() = default;
    TextLines(TextLines&& other) noexcept;
    TextLines& operator=(TextLines&& other) noexcept;
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    // Room for `bytes` of text in `lines` lines, so that appending within it allocates nothing;
    // room already there is kept.
    void reserve(std::size_t bytes, std::size_t lines);
    void append(std::string_view line) {
        const std::size_t offset = used_;
        put(line);
        spans_.emplace_back(offset, line.size());
    }
    // The line that is the parts one after another.
    void append(std::initializer_list<std::string_view> parts) {
        const std::size_t offset = used_;
        for (const std::string_view part : parts) put(part);
        spans_.emplace_back(offset, used_ - offset);
    }
    // Leaves out every line for which `keep` is false; the others keep their order.
    template <class Keep>
    void keepIf(Keep keep);
    // Empties the lines, keeping the room.
    void clear() {
        used_ = 0;
        spans_.clear();
    }

    std::size_t size() const { return spans_.size(); }
    bool empty() const { return spans_.empty(); }
    std::string_view operator[](std::size_t index) const {
        return std::string_view(text_.get() + spans_[index].first, spans_[index].second);
    }
    // The lines as views of this object's text, valid until it changes.
    std::vector<std::string_view> views() const;

private:
    // The text is a plain block with the bytes used so far: appending copies the bytes and
    // nothing more while the room lasts.
    void put(std::string_view part) {
        if (part.size() > capacity_ - used_) grow(part.size());
        if (!part.empty()) std::memcpy(text_.get() + used_, part.data(), part.size());
        used_ += part.size();
    }
    void grow(std::size_t more);

    std::unique_ptr<char[]> text_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;  // offset and length in text_
};

template <class Keep>
void TextLines::keepIf(Keep keep) {
    std::size_t kept = 0;
    for (std::size_t at = 0; at < spans_.size(); ++at) {
        if (!keep((*this)[at])) continue;
        if (kept != at) spans_[kept] = spans_[at];  // most lines stay where they are
        ++kept;
    }
    spans_.resize(kept);
}
