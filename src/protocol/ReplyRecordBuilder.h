#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// The records of one reply while buildAdapterRecords builds them, in time O(n log n) in its
// lines whatever keys they hold.
//
// Within admitted lines (admitsReplyLine) every tag of a record is one of its own elements'
// tags, so setting a value is "drop the element of that name, append the new one": each record
// (the common part and each port's part) is kept as a list of elements in the order they were
// set, and once every line is read, one sort by (part, name, order) marks each element that was
// set again later dead. No index is hashed on names, which the sender chooses. The record texts
// are written once, at their final size. Names and values are views: of the lines, which must
// stay valid until the records are written, or of the builder's own changed values.
class ReplyRecordBuilder {
public:
    // Room for the settings of `lineCount` lines whose values, changed, take at most `textBound`
    // bytes (changed values are never longer than their line, a MACUAA value at most 12 bytes).
    ReplyRecordBuilder(std::size_t lineCount, std::size_t textBound);

    // setTagValue of the port's record, and of the common record; an empty name sets nothing.
    void setPortValue(std::string_view port, std::string_view name, std::string_view value);
    void setCommonValue(std::string_view name, std::string_view value);
    // The value without its double quotes, and a reply's MACUAA digits in the MACUAA form, kept
    // by the builder.
    std::string_view withoutQuotes(std::string_view value);
    std::string_view macuaaForm(std::string_view wireDigits);

    // Appends one record per port in ascending byte order of the port name, each the port's
    // elements followed by the common elements; the ports that sort first, as many as
    // `maxRecords` records of `maxBytes` bytes in all allow.
    void appendRecords(std::list<std::string>& records, std::size_t maxRecords, std::size_t maxBytes);

private:
    struct Element {
        std::uint32_t part;  // 0: the common part; 1 + the port's index in partOfPort_
        bool live;
        std::string_view name;
        std::string_view value;
    };

    void set(std::uint32_t part, std::string_view name, std::string_view value);
    void keepLastSettings();
    std::uint32_t partOf(std::string_view port);

    static constexpr std::size_t kPortSlots = 257;  // the empty port, then one per byte value
    std::vector<Element> elements_;
    std::array<std::uint32_t, kPortSlots> partOfPort_{};
    std::uint32_t parts_ = 1;
    std::string changed_;  // values that differ from their line's text, reserved once
};
