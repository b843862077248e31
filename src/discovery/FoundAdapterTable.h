#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>

// The key of a found-adapter record: recordKey (settings/RecordKey.h) of its MACUAA and
// ADAPTERPORT values.
std::string makeRecordKey(const std::string& record);

// The records of the latest discovery, one per adapter port, ordered by key byte for byte.
class FoundAdapterTable {
public:
    // What one discovery run may store: far above the thousands of ports a large site answers
    // with (a record is a few hundred bytes), and a bound on what a flood of replies can make.
    static constexpr std::size_t kMaxRecords = 131072;
    static constexpr std::size_t kMaxBytes = 64u * 1024 * 1024;

    explicit FoundAdapterTable(std::size_t maxRecords = kMaxRecords, std::size_t maxBytes = kMaxBytes);

    // Stores the record under its key; a record with the same key is replaced. A record that
    // would take the table past its bounds (a new key beyond maxRecords, or the sum of the
    // record texts beyond maxBytes) is dropped: a run that crafted replies fill keeps what it
    // stored first.
    void store(const std::string& record);
    void store(std::string&& record);
    // The same for a record whose key its maker knows: `key` must be makeRecordKey(record).
    void store(std::string&& key, std::string&& record);
    void clear();
    std::size_t size() const { return records_.size(); }
    // The records that match the filter (matchesFilter), in ascending key order. The filter is
    // read once (RecordFilter).
    void enumerate(std::list<std::string>& records, const std::string& filter) const;
    // The same without copies: the stored records themselves, valid until the table changes.
    void enumerate(std::vector<const std::string*>& records, const std::string& filter) const;

private:
    std::map<std::string, std::string> records_;
    std::size_t maxRecords_;
    std::size_t maxBytes_;
    std::size_t bytes_;  // the sum of the stored record texts
};
