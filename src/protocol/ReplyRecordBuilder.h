#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// Builds the records of one reply in time O(n log n) in its lines, whatever keys they hold:
// the same records, byte for byte, as buildAdapterRecords makes of admitted lines
// (admitsReplyLine), bounded as buildReplyRecords bounds them.
//
// Within admitted lines every tag of a record is one of its own elements' tags, so setting a
// value is "drop the element of that name, append the new one": each record (the common part
// and each port's part) is kept as a list of elements in the order they were set, and once
// every line is read, one sort by (part, name, order) marks each element that was set again
// later dead. No index is hashed on names, which the sender chooses. The record texts are
// written once, at their final size.
class ReplyRecordBuilder {
public:
    // Appends the records of the lines to `records`: one per port in ascending byte order of
    // the port name, each the port's elements followed by the common elements; the ports that
    // sort first, as many as kMaxRecordsPerReply and kMaxRecordBytesPerReply allow. The views
    // must stay valid during the call.
    void build(const std::vector<std::string_view>& lines, std::list<std::string>& records);

private:
    struct Element {
        std::uint32_t part;  // 0: the common part; 1 + the port's index in partOfPort_
        bool live;
        std::string_view name;
        std::string_view value;
    };

    void reset(std::size_t lineCount, std::size_t textBound);
    void set(std::uint32_t part, std::string_view name, std::string_view value);
    void keepLastSettings();
    std::uint32_t partOf(std::string_view port);
    std::string_view macuaaForm(std::string_view wireDigits);
    std::string_view withoutQuotes(std::string_view value);

    static constexpr std::size_t kPortSlots = 257;  // the empty port, then one per byte value
    std::vector<Element> elements_;
    std::array<std::uint32_t, kPortSlots> partOfPort_{};
    std::uint32_t parts_ = 1;
    std::string changed_;  // values that differ from their line's text, reserved once
};
