#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Text lines kept in one block of text: each line is appended once, in place, and read back as
// a view, so that a reply of n lines costs two allocations, not n strings.
class TextLines {
public:
    // Room for `bytes` of text in `lines` lines, so that appending within it allocates nothing;
    // room already there is kept.
    void reserve(std::size_t bytes, std::size_t lines);
    void append(std::string_view line);
    // The line that is the parts one after another.
    void append(std::initializer_list<std::string_view> parts);
    // Leaves out every line for which `keep` is false; the others keep their order.
    template <class Keep>
    void keepIf(Keep keep);
    void clear();

    std::size_t size() const { return spans_.size(); }
    bool empty() const { return spans_.empty(); }
    std::string_view operator[](std::size_t index) const {
        return std::string_view(text_).substr(spans_[index].first, spans_[index].second);
    }
    // The lines as views of this object's text, valid until it changes.
    std::vector<std::string_view> views() const;

private:
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;  // offset and length in text_
};

template <class Keep>
void TextLines::keepIf(Keep keep) {
    std::size_t kept = 0;
    for (std::size_t at = 0; at < spans_.size(); ++at)
        if (keep((*this)[at])) spans_[kept++] = spans_[at];
    spans_.resize(kept);
}
