#include "discovery/FoundAdapterTable.h"

#include <string_view>
#include <utility>
#include <vector>

#include "discovery/RecordFilter.h"
#include "settings/RecordKey.h"

std::string makeRecordKey(const std::string& record) {
    const std::string_view mac = fixedTagValue(record, "<MACUAA>", "</MACUAA>");
    const std::string_view port = fixedTagValue(record, "<ADAPTERPORT>", "</ADAPTERPORT>");
    return recordKey(mac, port);
}

FoundAdapterTable::FoundAdapterTable(std::size_t maxRecords, std::size_t maxBytes)
    : maxRecords_(maxRecords), maxBytes_(maxBytes), bytes_(0) {}

void FoundAdapterTable::clear() {
    records_.clear();
    bytes_ = 0;
}

// The temporary copy selects the rvalue overload, which does the work.
void FoundAdapterTable::store(const std::string& record) { store(std::string(record)); }

void FoundAdapterTable::store(std::string&& record) { store(makeRecordKey(record), std::move(record)); }

void FoundAdapterTable::store(std::string&& key, std::string&& record) {
    // One descent of the tree finds the key's place, to replace its record or to insert there.
    const auto place = records_.lower_bound(key);
    const bool held = place != records_.end() && place->first == key;
    const std::size_t freed = held ? place->second.size() : 0;
    if (!held && records_.size() >= maxRecords_) return;
    if (record.size() > maxBytes_ - (bytes_ - freed)) return;
    bytes_ = bytes_ - freed + record.size();
    if (held) {
        place->second = std::move(record);
    } else {
        records_.emplace_hint(place, std::move(key), std::move(record));
    }
}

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
    const RecordFilter conditions(filter);
    const std::string* const macuaa = conditions.wanted("MACUAA");
    if (macuaa == nullptr) {
        for (const auto& entry : records_)
            if (matchesFilter(entry.second, conditions)) records.push_back(&entry.second);
        return;
    }
    // A record whose MACUAA value is the wanted one has a key that begins with that value and
    // the separator, so only that range of keys can hold a match.
    std::string prefix = *macuaa;
    prefix.append(kRecordKeySeparator);
    // Byte order puts keys with the same prefix next to each other, so the walk stops at the first
    // one without it. Each record is still tested, as the filter may hold further conditions.
    for (auto entry = records_.lower_bound(prefix);
         entry != records_.end() && entry->first.compare(0, prefix.size(), prefix) == 0; ++entry)
        if (matchesFilter(entry->second, conditions)) records.push_back(&entry->second);
}
