#pragma once

#include <list>
#include <map>
#include <string>

// The key of a found-adapter record: its MACUAA value, "__", its ADAPTERPORT value.
std::string makeRecordKey(const std::string& record);

// True when every element of the filter has the same value in the record (an absent element
// counts as empty). A filter without any complete element selects every record.
bool matchesFilter(const std::string& record, const std::string& filter);

// The records of the latest discovery, one per adapter port, ordered by key byte for byte.
class FoundAdapterTable {
public:
    // Stores the record under its key; a record with the same key is replaced.
    void store(const std::string& record);
    void clear() { records_.clear(); }
    std::size_t size() const { return records_.size(); }
    // The records that match the filter, in ascending key order.
    void enumerate(std::list<std::string>& records, const std::string& filter) const;

private:
    std::map<std::string, std::string> records_;
};
