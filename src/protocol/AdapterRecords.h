#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

class RecordSink;
class ReplyLines;
class ReplyRecordBuilder;

// The most records, and the most bytes of record text, that one reply yields: far more than an
// adapter describes (a few ports of a few hundred bytes), far less than a crafted datagram of
// one-character ports could make the common part's copies add up to.
constexpr std::size_t kMaxRecordsPerReply = 64;
constexpr std::size_t kMaxRecordBytesPerReply = 64 * 1024;

// Where a reply line splits: its key ends at the first blank, and a port name of at most one
// character lies between the first two blanks; kNoBlank where there is none. `quoted` when the
// line holds a double quote (values lose theirs).
struct LineShape {
    static constexpr std::uint32_t kNoBlank = 0xFFFFFFFFu;
    std::uint32_t firstBlank = kNoBlank;
    std::uint32_t secondBlank = kNoBlank;
    bool quoted = false;
};

// Turns the text lines of one discovery reply into one tagged-text record per adapter port.
//
// A line is "key value" (a common property, stored in every record) or "key port value" with a
// port name of at most one character between the first two blanks (a property of that port
// only; the port's record also gets ADAPTERPORT). Double quotes are removed from values; a
// common MACUAA value is turned from the wire form of the reply into the MACUAA form. For each
// port in ascending byte order the port's record followed by the whole common record is
// appended to `records`, for the ports that sort first as many as kMaxRecordsPerReply records of
// kMaxRecordBytesPerReply bytes in all allow; without any port line nothing is appended.
//
// The lines are views that stay valid during the call, admitted ones (admitsReplyLine, as
// NcfComponent::decodeReply leaves them); the cost is O(n log n) in the lines whatever keys they
// hold (ReplyRecordBuilder).
void buildAdapterRecords(const std::vector<std::string_view>& lines, std::list<std::string>& records);

// The same of the lines of one reply as decodeReply leaves them, each split where its scan found
// (the pass's own lines after them), with a builder whose buffers serve reply after reply; each
// record goes to `sink` with the values of its key.
void buildAdapterRecords(const ReplyLines& lines, ReplyRecordBuilder& builder, RecordSink& sink);

// The rule that keeps a record's elements the plug-in's own. A reply line holding an angle
// bracket anywhere (key, port or value) could open, close or hide an element; a key that
// begins with "/" makes a tag that reads as the closing tag of another element; the tags of the
// pass's subnet are written by the pass alone, and a key that is one of them with ASCII case
// ignored, or that holds a control byte (below 0x21: tab, CR, LF, ...) or DEL, reads as one of
// them to a reader that folds case or trims blanks. Such lines are left out whole; every other
// line, and so every ordinary value (control bytes included), is kept byte for byte. Within
// admitted lines every opening and closing tag of a record is one of its own elements' tags.
bool admitsReplyLine(std::string_view line);

// One scan of a line for both: whether admitsReplyLine admits it, and where it splits (`shape`
// is filled either way).
bool scanReplyLine(std::string_view line, LineShape& shape);
