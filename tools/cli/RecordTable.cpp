/*
 * Chooses the columns for a set of parsed records and copies their cells into rows, which render()
 * hands to TableWriter. The constructor with a width first measures every tag, takes the fixed
 * columns, then adds common tags while they fit; the one with a column list skips the measuring.
 * Both end in fill(), which needs columns_ complete. columns_ holds tag names, and headings are
 * looked up from them when needed.
 */
#include "RecordTable.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "Output.h"
#include "TableWriter.h"
#include "ValueText.h"

namespace {

struct KnownColumn {
    const char* tag;
    const char* heading;
};

// The default table's first columns, then the other tags with a heading of their own.
const KnownColumn kKnownColumns[] = {
    {"MACUAA", "MAC address"}, {"ADAPTERPORT", "port"}, {"IPADDRESS", "IP address"}, {"IPNETMASK", "netmask"},
    {"IPGATEWAY", "gateway"},  {"MODEL", "model"},      {"PORTSTATUS", "port status"}, {"SUBNETADDRESS", "subnet"},
};
// Entries from this index on only lend their heading: SUBNETADDRESS has to earn its column like an
// unknown tag.
constexpr std::size_t kFirstColumns = 7;

const char* const kLeftOut = "BROADCASTADDRESS";

const KnownColumn* known(const std::string& tag) {
    const auto found = std::find_if(std::begin(kKnownColumns), std::end(kKnownColumns),
                                    [&](const KnownColumn& k) { return tag == k.tag; });
    return found == std::end(kKnownColumns) ? nullptr : found;
}

std::string heading(const std::string& tag) {
    const KnownColumn* column = known(tag);
    return column ? column->heading : tag;
}

std::size_t shownWidth(const std::string& text, consoleText::Destination to) {
    return valueText::length(output::displayText(text, to));
}

// What the records hold of one tag.
struct TagUse {
    std::size_t records = 0;  // that carry it
    std::size_t width = 0;    // of its widest shown value
};

}  // namespace

RecordTable::RecordTable(const std::vector<RecordFields>& records, std::size_t width, consoleText::Destination to)
    : width_(width), to_(to) {
    // One pass over every field: the tags in first-seen order, how many records carry each
    // and how wide its values are shown.
    std::map<std::string, TagUse> uses;
    // Points at the keys of `uses`, which stay put because a std::map does not move its nodes on
    // insertion.
    std::vector<const std::string*> firstSeen;
    for (const RecordFields& record : records) {
        for (const RecordFields::Field& field : record.fields()) {
            const auto inserted = uses.try_emplace(field.name);
            if (inserted.second) firstSeen.push_back(&inserted.first->first);
            TagUse& use = inserted.first->second;
            // A record holds a name once, so this counts records, not occurrences.
            ++use.records;
            use.width = std::max(use.width, shownWidth(field.value, to));
        }
    }
    std::size_t used = 0;  // the width of the columns chosen, with the blanks between them
    auto take = [&](const std::string& tag, const TagUse& use) {
        // Must run before the push_back: the two blanks are charged only when a column already
        // stands to the left.
        used += (columns_.empty() ? 0 : 2) + std::max(use.width, shownWidth(heading(tag), to));
        columns_.push_back(tag);
    };
    for (std::size_t index = 0; index < kFirstColumns; ++index) {
        const auto found = uses.find(kKnownColumns[index].tag);
        if (found != uses.end()) take(found->first, found->second);
    }
    for (const std::string* tag : firstSeen) {
        const TagUse& use = uses.at(*tag);
        const bool first = std::find(columns_.begin(), columns_.end(), *tag) != columns_.end();
        // Exactly half is not enough: of 4 records, a tag in 2 is skipped (4 <= 4) and a tag in 3
        // goes on (6 > 4).
        if (first || *tag == kLeftOut || use.records * 2 <= records.size()) continue;
        const std::size_t needed = (columns_.empty() ? 0 : 2) + std::max(use.width, shownWidth(heading(*tag), to));
        // A tag that is too wide does not end the loop, so a narrower one seen later can still
        // take the room.
        if (used + needed <= width) take(*tag, use);
    }
    // Cannot wrap below zero: each chosen column is a distinct key of `uses`, and kLeftOut is
    // never among them.
    leftOut_ = uses.size() - columns_.size() - uses.count(kLeftOut);
    fill(records);
}

RecordTable::RecordTable(const std::vector<RecordFields>& records, std::vector<std::string> columns,
                         consoleText::Destination to)
    : columns_(std::move(columns)), to_(to) {
    // leftOut_ stays 0 here, so leftOutNote() is empty for columns asked for.
    fill(records);
}

void RecordTable::fill(const std::vector<RecordFields>& records) {
    rows_.reserve(records.size());
    for (const RecordFields& record : records) {
        std::vector<std::string> row;
        row.reserve(columns_.size());
        for (const std::string& column : columns_) row.push_back(record.value(column));
        rows_.push_back(std::move(row));
    }
}

std::vector<std::string> RecordTable::headings() const {
    std::vector<std::string> headings;
    for (const std::string& column : columns_) headings.push_back(heading(column));
    return headings;
}

std::string RecordTable::render() const {
    if (rows_.empty()) return "No adapter found.\n";
    TableWriter writer(headings(), to_);
    for (const auto& row : rows_) writer.addRow(row);
    return writer.render();
}

std::string RecordTable::leftOutNote() const {
    if (leftOut_ == 0) return std::string();
    return "cvnt: the table leaves out " + std::to_string(leftOut_) + (leftOut_ == 1 ? " tag" : " tags") +
           " that half of the records or fewer carry, or that found no room in " + std::to_string(width_) +
           " columns; --columns TAG,... chooses the columns, --json and --csv show every tag\n";
}
