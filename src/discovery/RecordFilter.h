#pragma once

#include <string>
#include <string_view>
#include <vector>

// getTagValue of a fixed tag, in place: the text between the first opening and the first
// closing tag, empty when either is missing or the closing tag comes first.
std::string_view fixedTagValue(std::string_view text, std::string_view opening, std::string_view closing);

// An Enumerate filter read once into its conditions: the names that listTags lists, in
// document order (a name listed twice is a condition twice), each with the value that
// getTagValue reads from the filter. A filter without any complete element has no condition.
class RecordFilter {
public:
    explicit RecordFilter(const std::string& filter);

    bool empty() const { return conditions_.empty(); }
    // The value the filter wants for `name` (its first condition on it), or null.
    const std::string* wanted(std::string_view name) const;

private:
    friend bool matchesFilter(std::string_view record, const RecordFilter& filter);

    // The record's value of `name` must equal `wanted`.
    struct Condition {
        std::string name;
        std::string wanted;
        std::string opening;
        std::string closing;
    };

    std::vector<Condition> conditions_;
};

// True when every condition of the filter has the same value in the record (an absent element
// counts as empty), each value found with plain substring searches: linear in the record for
// each condition, the filter having been read once.
bool matchesFilter(std::string_view record, const RecordFilter& filter);
