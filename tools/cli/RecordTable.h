#pragma once

#include <string>
#include <vector>

#include "RecordFields.h"

// Records as a table with one row per record (one per adapter port), in the given order.
// The first columns are MACUAA, ADAPTERPORT, IPADDRESS, IPNETMASK, IPGATEWAY and
// SUBNETADDRESS; after them come the other tags the records hold, in the order in which they
// first appear. BROADCASTADDRESS (the address the query was sent to) is left out; --json and
// --raw show it. A record without a tag has an empty cell there.
class RecordTable {
public:
    explicit RecordTable(const std::vector<RecordFields>& records);

    const std::vector<std::string>& columns() const { return columns_; }  // tag names
    std::vector<std::string> headings() const;
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    // The table, or a line saying that nothing was found.
    std::string render() const;

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<std::string>> rows_;
};
