#include "discovery/RecordFilter.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

std::string_view fixedTagValue(std::string_view text, std::string_view opening, std::string_view closing) {
    const std::size_t start = text.find(opening);
    const std::size_t end = text.find(closing);
    if (start == std::string_view::npos || end == std::string_view::npos) return {};
    const std::size_t value = start + opening.size();
    return end > value ? text.substr(value, end - value) : std::string_view();
}

// The walk is that of listTags, over positions instead of copies of the rest. When every "<"
// of the filter is the start of a listed tag and no name begins with "/", the first occurrence
// of each name's tags anywhere in the filter is that of its first listed element, so its value
// is read from there; otherwise (tag text inside values or between elements) each value is
// searched for as getTagValue does.
RecordFilter::RecordFilter(const std::string& filter) {
    std::vector<std::pair<std::size_t, std::size_t>> values;  // start and length of the listed value
    bool plain = true;
    std::size_t position = 0;
    while (position < filter.size()) {
        const std::size_t open = filter.find('<', position);
        const std::size_t close = filter.find('>', position);
        if (open == std::string::npos || close == std::string::npos || close < open) break;
        Condition condition;
        condition.name = filter.substr(open + 1, close - open - 1);
        condition.opening = filter.substr(open, close - open + 1);
        condition.closing = "</" + condition.name + ">";
        const std::size_t closing = filter.find(condition.closing, position);
        if (closing == std::string::npos) break;
        if (!condition.name.empty() && condition.name.front() == '/') plain = false;
        values.emplace_back(close + 1, closing > close ? closing - close - 1 : 0);
        position = closing + condition.closing.size();
        conditions_.push_back(std::move(condition));
    }
    const std::size_t openings = static_cast<std::size_t>(std::count(filter.begin(), filter.end(), '<'));
    plain = plain && openings == 2 * conditions_.size();

    std::map<std::string, std::string> firstValues;
    for (std::size_t i = 0; i < conditions_.size(); ++i) {
        Condition& condition = conditions_[i];
        const auto known = firstValues.find(condition.name);
        if (known != firstValues.end()) {
            condition.wanted = known->second;
        } else {
            condition.wanted = plain ? filter.substr(values[i].first, values[i].second)
                                     : std::string(fixedTagValue(filter, condition.opening, condition.closing));
            firstValues.emplace(condition.name, condition.wanted);
        }
    }
}

const std::string* RecordFilter::wanted(std::string_view name) const {
    for (const Condition& condition : conditions_)
        if (condition.name == name) return &condition.wanted;
    return nullptr;
}

bool matchesFilter(std::string_view record, const RecordFilter& filter) {
    for (const RecordFilter::Condition& condition : filter.conditions_)
        if (fixedTagValue(record, condition.opening, condition.closing) != condition.wanted) return false;
    return true;
}
