/*
 * Builds the filter text one TAG=VALUE operand at a time; every test runs before tags_ and text_
 * change, so a refused pair leaves the filter as it was.
 */
#include "FilterText.h"

#include <algorithm>

#include "UsageError.h"

void FilterText::add(const std::string& pair) {
    // The first "=" splits the pair, so "NAME=a=b" gives the tag NAME and the value "a=b".
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw UsageError("a filter is TAG=VALUE, not '" + pair + "'");
    }
    const std::string tag = pair.substr(0, equals);
    const std::string value = pair.substr(equals + 1);
    if (tag.find_first_of("<>") != std::string::npos) {
        throw UsageError("a filter tag cannot hold '<' or '>': '" + tag + "'");
    }
    const std::string closing = "</" + tag + ">";
    if (value.find(closing) != std::string::npos) {
        throw UsageError("the value of " + tag + " cannot hold " + closing);
    }
    if (std::find(tags_.begin(), tags_.end(), tag) != tags_.end()) {
        throw UsageError("the filter names " + tag + " twice");
    }
    tags_.push_back(tag);
    text_ += "<" + tag + ">" + value + closing;
}
