#include "discovery/FoundAdapterTable.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "text/TaggedText.h"

namespace {

// getTagValue of a fixed tag: the text between the first opening and the first closing tag,
// empty when either is missing or the closing tag comes first.
std::string_view fixedTagValue(std::string_view text, std::string_view opening, std::string_view closing) {
    const std::size_t start = text.find(opening);
    const std::size_t end = text.find(closing);
    if (start == std::string_view::npos || end == std::string_view::npos) return {};
    const std::size_t value = start + opening.size();
    return end > value ? text.substr(value, end - value) : std::string_view();
}

// Between the MACUAA and the ADAPTERPORT value of a record's key.
constexpr std::string_view kKeySeparator = "__";

}  // namespace

std::string makeRecordKey(const std::string& record) {
    const std::string_view mac = fixedTagValue(record, "<MACUAA>", "</MACUAA>");
    const std::string_view port = fixedTagValue(record, "<ADAPTERPORT>", "</ADAPTERPORT>");
    std::string key;
    key.reserve(mac.size() + 2 + port.size());
    key.append(mac);
    key.append(kKeySeparator);
    key.append(port);
    return key;
}

bool matchesFilter(const std::string& record, const std::string& filter) {
    if (filter.empty()) return true;
    std::list<std::string> names;
    listTags(filter, names);
    for (const std::string& name : names) {
        std::string wanted;
        std::string actual;
        getTagValue(filter, name, wanted);
        getTagValue(record, name, actual);
        if (wanted != actual) return false;
    }
    return true;
}

FoundAdapterTable::FoundAdapterTable(std::size_t maxRecords, std::size_t maxBytes)
    : maxRecords_(maxRecords), maxBytes_(maxBytes), bytes_(0) {}

void FoundAdapterTable::clear() {
    records_.clear();
    bytes_ = 0;
}

void FoundAdapterTable::store(const std::string& record) { store(std::string(record)); }

void FoundAdapterTable::store(std::string&& record) {
    std::string key = makeRecordKey(record);
    const auto found = records_.find(key);
    const std::size_t freed = found == records_.end() ? 0 : found->second.size();
    if (found == records_.end() && records_.size() >= maxRecords_) return;
    if (record.size() > maxBytes_ - (bytes_ - freed)) return;
    bytes_ = bytes_ - freed + record.size();
    if (found == records_.end()) {
        records_.emplace(std::move(key), std::move(record));
    } else {
        found->second = std::move(record);
    }
}

namespace {

// One element of a filter: the record's value of `name` must equal `wanted`.
struct Condition {
    std::string name;
    std::string wanted;
    std::string opening;
    std::string closing;
};

std::string_view tagValue(std::string_view text, const Condition& condition) {
    return fixedTagValue(text, condition.opening, condition.closing);
}

// The conditions of matchesFilter, read once: the names that listTags lists, in order, each
// with the value that getTagValue reads from the filter. The walk is that of listTags, over
// positions instead of copies of the rest. When every "<" of the filter is the start of a
// listed tag and no name begins with "/", the first occurrence of each name's tags anywhere in
// the filter is that of its first listed element, so its value is read from there; otherwise
// (tag text inside values or between elements) each value is searched for as getTagValue does.
std::vector<Condition> readConditions(const std::string& filter) {
    std::vector<Condition> conditions;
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
        conditions.push_back(std::move(condition));
    }
    const std::size_t openings = static_cast<std::size_t>(std::count(filter.begin(), filter.end(), '<'));
    plain = plain && openings == 2 * conditions.size();

    std::map<std::string, std::string> firstValues;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        Condition& condition = conditions[i];
        const auto known = firstValues.find(condition.name);
        if (known != firstValues.end()) {
            condition.wanted = known->second;
        } else {
            condition.wanted = plain ? filter.substr(values[i].first, values[i].second)
                                     : std::string(tagValue(filter, condition));
            firstValues.emplace(condition.name, condition.wanted);
        }
    }
    return conditions;
}

bool meetsConditions(const std::string& record, const std::vector<Condition>& conditions) {
    for (const Condition& condition : conditions)
        if (tagValue(record, condition) != condition.wanted) return false;
    return true;
}


}  // namespace

void FoundAdapterTable::enumerate(std::list<std::string>& records, const std::string& filter) const {
    records.clear();
    std::vector<const std::string*> matching;
    enumerate(matching, filter);
    for (const std::string* record : matching) records.push_back(*record);
}

void FoundAdapterTable::enumerate(std::vector<const std::string*>& records, const std::string& filter) const {
    records.clear();
    if (filter.empty()) {
        records.reserve(records_.size());
        for (const auto& entry : records_) records.push_back(&entry.second);
        return;
    }
    const std::vector<Condition> conditions = readConditions(filter);
    const auto macuaa = std::find_if(conditions.begin(), conditions.end(),
                                     [](const Condition& condition) { return condition.name == "MACUAA"; });
    if (macuaa == conditions.end()) {
        for (const auto& entry : records_)
            if (meetsConditions(entry.second, conditions)) records.push_back(&entry.second);
        return;
    }
    // A record whose MACUAA value is the wanted one has a key that begins with that value and
    // the separator, so only that range of keys can hold a match.
    std::string prefix = macuaa->wanted;
    prefix.append(kKeySeparator);
    for (auto entry = records_.lower_bound(prefix);
         entry != records_.end() && entry->first.compare(0, prefix.size(), prefix) == 0; ++entry)
        if (meetsConditions(entry->second, conditions)) records.push_back(&entry->second);
}
