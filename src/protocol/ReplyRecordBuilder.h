#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RecordSink;

// The records of one reply while buildAdapterRecords builds them; one builder serves reply after
// reply, keeping its buffers, so that a pass's replies after its first allocate only the records
// themselves.
//
// Within admitted lines (admitsReplyLine) every tag of a record is one of its own elements'
// tags, so setting a value is "drop the element of that name, append the new one": each record's
// part (the common part and each port's part) is a list of elements in the order they were set.
// A reply of few lines drops the earlier element of a name as the new one is set, looking through
// the live names (ADAPTERPORT, which every port line sets again, without a look); a longer reply
// drops them all at once when its records are written, by one stable sort by (part, name),
// O(n log n) whatever names the adapter chooses. No index is hashed on names, which the sender
// chooses, and the look-through is bounded by the few lines it takes. The common part is written
// once per reply, each record being its port's elements followed by a copy of it, at its final
// size. Names and values are views: of the lines, which must stay valid until the records are
// written, or of the builder's own changed values.
class ReplyRecordBuilder {
public:
    // Replies of at most this many lines drop an earlier setting as the new one is made.
    static constexpr std::size_t kLookThroughLines = 32;

    ReplyRecordBuilder();

    // Starts a reply: what the previous one set is dropped, the buffers are kept. Room for the
    // settings of `lineCount` lines whose values, changed, take at most `textBound` bytes
    // (changed values are never longer than their line, a MACUAA value at most 12 bytes).
    void start(std::size_t lineCount, std::size_t textBound);

    // A record's part: kCommonPart, whose elements every record holds, or that of a port, made
    // on first use.
    static constexpr std::uint32_t kCommonPart = 0;
    std::uint32_t partOf(std::string_view port);
    // setTagValue of the part's elements; an empty name sets nothing.
    void setValue(std::uint32_t part, std::string_view name, std::string_view value);
    // The value without its double quotes, and a reply's MACUAA digits in the MACUAA form, kept
    // by the builder until the next start.
    std::string_view withoutQuotes(std::string_view value);
    std::string_view macuaaForm(std::string_view wireDigits);

    // Appends one record per port in ascending byte order of the port name, each the port's
    // elements followed by the common elements, to `sink` with the values of its key; the ports
    // that sort first, as many as `maxRecords` records of `maxBytes` bytes in all allow.
    void appendRecords(RecordSink& sink, std::size_t maxRecords, std::size_t maxBytes);

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Element {
        std::string_view name;
        std::string_view value;
        std::uint64_t head;      // the name's first eight bytes as one number (headOf)
        std::uint32_t part;      // 0: the common part; 1 + the port's index in partOfPort_
        std::uint32_t previous;  // the elements of the same part before and after it, in the
        std::uint32_t next;      // order of setting
        bool live;
    };
    struct Part {
        std::uint32_t first;
        std::uint32_t last;
        std::uint32_t adapterPort;  // its live ADAPTERPORT element, which every port line sets
        std::size_t size;           // of the part's live elements as text
    };
    // The first MACUAA and ADAPTERPORT values met while a record is written.
    struct KeyValues {
        bool macuaaSeen = false;
        bool portSeen = false;
        std::string_view macuaa;
        std::string_view port;
    };
    // A live element other than an ADAPTERPORT, for the look-through.
    struct LiveName {
        std::uint64_t head;
        std::uint32_t part;
        std::uint32_t number;
    };
    struct SortKey {
        std::uint64_t head;
        std::uint32_t part;
        std::uint32_t size;  // of the name
        std::uint32_t number;
    };

    void drop(Part& part, std::uint32_t number);
    void keepLastSettings();
    // Writes the part's live elements at `out`; returns the position after them. Notes the
    // values of its first MACUAA and ADAPTERPORT elements where they are not noted yet.
    char* writePart(const Part& part, char* out, KeyValues& key) const;

    static constexpr std::size_t kPortSlots = 257;  // the empty port, then one per byte value
    std::vector<Element> elements_;
    std::vector<LiveName> live_;
    std::vector<Part> parts_;
    std::array<std::uint32_t, kPortSlots> partOfPort_{};
    std::vector<std::uint16_t> portSlots_;  // the slots of partOfPort_ that this reply uses
    bool lookThrough_ = true;
    std::string changed_;  // values that differ from their line's text
    std::string common_;   // the common part as text
    std::vector<SortKey> sortKeys_;
    std::vector<SortKey> merged_;
};
