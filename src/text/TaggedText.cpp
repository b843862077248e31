/*
 * Reads and edits flat tagged text by searching for whole tags. Reading, removing and replacing an
 * element all build their tags through makeTagPair, so they agree on what a name matches; listTags
 * instead takes the names from the text itself. Nothing is escaped, so a value that contains a tag
 * is found like any other text.
 */
#include "text/TaggedText.h"

TagPair makeTagPair(const std::string& name) {
    // The name goes in behind "<" (offset 1) and behind "</" (offset 2): "A" gives "<A>" and
    // "</A>".
    TagPair pair{"<>", "</>"};
    pair.opening.insert(1, name);
    pair.closing.insert(2, name);
    return pair;
}

std::string makeElement(const std::string& name, const std::string& value) {
    const TagPair tags = makeTagPair(name);
    return tags.opening + value + tags.closing;
}

bool getTagValue(const std::string& text, const std::string& name, std::string& value) {
    const TagPair tags = makeTagPair(name);
    const std::size_t opening = text.find(tags.opening);
    const std::size_t closing = text.find(tags.closing);
    if (opening == std::string::npos || closing == std::string::npos) return false;
    const std::size_t start = opening + tags.opening.size();
    // A closing tag in front of the opening one leaves nothing between them.
    value = closing > start ? text.substr(start, closing - start) : std::string();
    return true;
}

std::string tagValue(const std::string& text, const std::string& name) {
    std::string value;
    getTagValue(text, name, value);
    return value;
}

void removeElement(std::string& text, const std::string& name) {
    const TagPair tags = makeTagPair(name);
    const std::size_t opening = text.find(tags.opening);
    const std::size_t closing = text.find(tags.closing);
    if (opening == std::string::npos || closing == std::string::npos) return;
    const std::size_t end = closing + tags.closing.size();
    // With "</A><A>" the closing tag ends at 4, where the opening one starts; without this return
    // a smaller end would make the unsigned length wrap.
    if (end <= opening) return;
    text.erase(opening, end - opening);
}

void setTagValue(std::string& text, const std::string& name, const std::string& value) {
    if (name.empty()) return;
    // Built before the removal, so a value that refers to the text itself is still read whole.
    const std::string element = makeElement(name, value);
    removeElement(text, name);
    text += element;
}

void listTags(const std::string& text, std::list<std::string>& names) {
    names.clear();
    std::string rest = text;
    while (!rest.empty()) {
        const std::size_t open = rest.find('<');
        const std::size_t close = rest.find('>');
        if (open == std::string::npos || close == std::string::npos || close < open) break;
        const std::string openingTag = rest.substr(open, close - open + 1);
        std::string closingTag = openingTag;
        closingTag.insert(1, "/");
        const std::size_t closing = rest.find(closingTag);
        if (closing == std::string::npos) break;
        names.push_back(openingTag.substr(1, openingTag.size() - 2));
        // Going on behind the closing tag skips nested elements: "<A><B>1</B></A><C>2</C>" lists A
        // and C.
        rest = rest.substr(closing + closingTag.size());
    }
}
