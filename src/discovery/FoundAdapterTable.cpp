#include "discovery/FoundAdapterTable.h"

#include <utility>

#include "text/TaggedText.h"

std::string makeRecordKey(const std::string& record) {
    std::string mac;
    std::string port;
    getTagValue(record, "MACUAA", mac);
    getTagValue(record, "ADAPTERPORT", port);
    return mac + "__" + port;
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

void FoundAdapterTable::store(const std::string& record) {
    std::string key = makeRecordKey(record);
    const auto found = records_.find(key);
    const std::size_t freed = found == records_.end() ? 0 : found->second.size();
    if (found == records_.end() && records_.size() >= maxRecords_) return;
    if (record.size() > maxBytes_ - (bytes_ - freed)) return;
    bytes_ = bytes_ - freed + record.size();
    if (found == records_.end()) {
        records_.emplace(std::move(key), record);
    } else {
        found->second = record;
    }
}

void FoundAdapterTable::enumerate(std::list<std::string>& records, const std::string& filter) const {
    records.clear();
    for (const auto& entry : records_) {
        if (matchesFilter(entry.second, filter)) records.push_back(entry.second);
    }
}
