#include "discovery/FoundAdapterTable.h"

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

void FoundAdapterTable::store(const std::string& record) { records_[makeRecordKey(record)] = record; }

void FoundAdapterTable::enumerate(std::list<std::string>& records, const std::string& filter) const {
    records.clear();
    for (const auto& entry : records_) {
        if (matchesFilter(entry.second, filter)) records.push_back(entry.second);
    }
}
