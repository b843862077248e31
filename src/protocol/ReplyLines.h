#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "protocol/AdapterRecords.h"
#include "text/TextLines.h"

// The lines of one reply on their way to its records: the service entries' lines in one block of
// text, scanned once each to leave out what admitsReplyLine refuses and to note where each line
// splits, then the pass's own lines. One object serves reply after reply of a pass, keeping its
// buffers.
class ReplyLines {
public:
    // Where the service entries append a reply's lines (ServiceMessage's results).
    TextLines& text() { return text_; }
    const TextLines& text() const { return text_; }

    // Leaves out the lines appended so far that admitsReplyLine refuses, each scanned once, and
    // notes where the others split. Called once per reply, before any line of the pass's own.
    void admit();
    // The line "key value" of the pass's own (its SUBNETADDRESS and BROADCASTADDRESS; the key
    // holds no blank): noted as it is, since the admission rules keep those tags for these lines.
    void appendOwn(std::string_view key, std::string_view value);
    // Empties the lines, keeping the buffers.
    void clear();

    std::size_t size() const { return shapes_.size(); }
    std::string_view line(std::size_t index) const { return text_[index]; }
    const LineShape& shape(std::size_t index) const { return shapes_[index]; }

private:
    TextLines text_;
    std::vector<LineShape> shapes_;
};
