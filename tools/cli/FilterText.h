#pragma once

#include <string>
#include <vector>

// Enumerate's filter text built from TAG=VALUE operands: one element per pair, in the order
// given. A record matches when it has every value (tags are case-sensitive, values compared
// byte for byte; an empty value also matches a record without the tag). No pairs: the empty
// filter, which selects every record.
class FilterText {
public:
    // Throws UsageError for a pair without "=", an empty tag, a tag holding "<" or ">", a value
    // holding the pair's own closing tag, and a tag given twice (the plug-in would compare the
    // first value only).
    void add(const std::string& pair);
    const std::string& text() const { return text_; }

private:
    std::vector<std::string> tags_;
    std::string text_;
};
