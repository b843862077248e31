#include "RecordTable.h"

#include <algorithm>

#include "TableWriter.h"

namespace {

struct FixedColumn {
    const char* tag;
    const char* heading;
};

const FixedColumn kFixedColumns[] = {
    {"MACUAA", "MAC address"}, {"ADAPTERPORT", "port"},  {"IPADDRESS", "IP address"},
    {"IPNETMASK", "netmask"},  {"IPGATEWAY", "gateway"}, {"SUBNETADDRESS", "subnet"},
};

const char* const kLeftOut = "BROADCASTADDRESS";

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

RecordTable::RecordTable(const std::vector<RecordFields>& records) {
    for (const FixedColumn& fixed : kFixedColumns) columns_.emplace_back(fixed.tag);
    for (const RecordFields& record : records) {
        for (const RecordFields::Field& field : record.fields()) {
            if (field.name != kLeftOut && !contains(columns_, field.name)) columns_.push_back(field.name);
        }
    }
    for (const RecordFields& record : records) {
        std::vector<std::string> row;
        for (const std::string& column : columns_) {
            const std::string* value = record.find(column);
            row.push_back(value ? *value : std::string());
        }
        rows_.push_back(std::move(row));
    }
}

std::vector<std::string> RecordTable::headings() const {
    std::vector<std::string> headings;
    for (const std::string& column : columns_) {
        const auto fixed = std::find_if(std::begin(kFixedColumns), std::end(kFixedColumns),
                                        [&](const FixedColumn& f) { return column == f.tag; });
        headings.push_back(fixed != std::end(kFixedColumns) ? fixed->heading : column);
    }
    return headings;
}

std::string RecordTable::render() const {
    if (rows_.empty()) return "No adapter found.\n";
    TableWriter writer(headings());
    for (const auto& row : rows_) writer.addRow(row);
    return writer.render();
}
