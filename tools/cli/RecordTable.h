#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ConsoleText.h"
#include "RecordFields.h"

// Records as a table for people, one row per record (one per adapter port), in the given
// order, its cells the raw values (an empty cell for a record without the tag); TableWriter
// shows them. One adapter can send as many tags of its own as a reply holds, so the table
// does not grow a column for every tag: its size and the time to make it are linear in the
// records whatever tags they carry.
//
// By default the columns are MACUAA, ADAPTERPORT, IPADDRESS, IPNETMASK, IPGATEWAY, MODEL and
// PORTSTATUS, each where a record carries it, then the tags that more than half of the records
// carry, in the order in which they first appear, each as long as the table stays within the
// width given (the first seven are shown whatever their width). BROADCASTADDRESS, the address
// that the query was sent to, is left out; --json and --raw show it. Otherwise the columns are
// the tags asked for (--columns), in that order, a tag that no record carries giving an empty
// column.
class RecordTable {
public:
    // The width of a table for standard output that is not a console.
    static constexpr std::size_t kDefaultWidth = 120;

    // `to`: where the table goes, which chooses how its cells are shown (output::displayText)
    // and so how wide they are.
    explicit RecordTable(const std::vector<RecordFields>& records, std::size_t width = kDefaultWidth,
                         consoleText::Destination to = consoleText::Destination::Redirected);
    RecordTable(const std::vector<RecordFields>& records, std::vector<std::string> columns,
                consoleText::Destination to = consoleText::Destination::Redirected);

    const std::vector<std::string>& columns() const { return columns_; }  // tag names
    std::vector<std::string> headings() const;
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    // The tags that the records carry and the table does not show (BROADCASTADDRESS aside).
    std::size_t leftOut() const { return leftOut_; }
    // The table, or a line saying that nothing was found.
    std::string render() const;
    // The line for standard error that says how many tags the table leaves out; empty when it
    // shows them all.
    std::string leftOutNote() const;

private:
    void fill(const std::vector<RecordFields>& records);

    std::vector<std::string> columns_;
    std::vector<std::vector<std::string>> rows_;
    std::size_t leftOut_ = 0;
    std::size_t width_ = 0;  // 0: columns asked for
    consoleText::Destination to_;
};
