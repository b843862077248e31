#pragma once
// Tagged-value text: a flat run of elements "<name>value</name>" without a root, attributes
// or escaping. Plain substring searches; names are case-sensitive; the first occurrence wins.
// This is deliberately not an XML parser.

#include <list>
#include <string>

struct TagPair {
    std::string opening;
    std::string closing;
};

TagPair makeTagPair(const std::string& name);
std::string makeElement(const std::string& name, const std::string& value);
// True when both tags occur; `value` is then what lies between the first opening tag and the
// first closing tag, and is left untouched otherwise.
bool getTagValue(const std::string& text, const std::string& name, std::string& value);
// What getTagValue reads, or the empty text when the element is absent.
std::string tagValue(const std::string& text, const std::string& name);
// Erases the first element of that name (first opening tag through first closing tag).
void removeElement(std::string& text, const std::string& name);
// Removes the first element of that name and appends the new one at the end.
void setTagValue(std::string& text, const std::string& name, const std::string& value);
// The names of the top-level elements in document order; stops at the first unclosed element.
void listTags(const std::string& text, std::list<std::string>& names);
