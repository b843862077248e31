#include "protocol/AdapterRecords.h"

#include <array>

#include "protocol/RecordSink.h"
#include "protocol/ReplyLines.h"
#include "protocol/ReplyRecordBuilder.h"

namespace {

const std::string_view kAdapterPort = "ADAPTERPORT";
const std::string_view kMacuaa = "MACUAA";
constexpr std::size_t kMacuaaDigits = 12;

// Whether `key` is `tag` (upper case) with ASCII case ignored, whatever the locale.
bool equalsIgnoringAsciiCase(std::string_view key, std::string_view tag) {
    if (key.size() != tag.size()) return false;
    for (std::size_t at = 0; at < key.size(); ++at) {
        const char c = key[at];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != tag[at]) return false;
    }
    return true;
}

// Lines with their shapes, as buildAdapterRecords reads them.
class ScannedViews {
public:
    explicit ScannedViews(const std::vector<std::string_view>& lines) : lines_(lines) {}
    std::size_t size() const { return lines_.size(); }
    std::string_view line(std::size_t index) const { return lines_[index]; }
    LineShape shape(std::size_t index) const {
        LineShape shape;
        scanReplyLine(lines_[index], shape);
        return shape;
    }

private:
    const std::vector<std::string_view>& lines_;
};

// Hands the records to a list, in order.
class ListSink : public RecordSink {
public:
    explicit ListSink(std::list<std::string>& records) : records_(records) {}
    void take(std::string&& record, std::string_view, std::string_view) override {
        records_.push_back(std::move(record));
    }

private:
    std::list<std::string>& records_;
};

template <class Lines>
void buildRecords(const Lines& lines, ReplyRecordBuilder& builder, RecordSink& sink) {
    std::size_t textBound = 0;
    for (std::size_t at = 0; at < lines.size(); ++at) textBound += lines.line(at).size() + kMacuaaDigits;
    builder.start(lines.size(), textBound);

    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string_view line = lines.line(at);
        const LineShape shape = lines.shape(at);
        if (shape.firstBlank == LineShape::kNoBlank) continue;  // a line without a blank stores nothing
        const std::size_t first = shape.firstBlank;
        const std::string_view key = line.substr(0, first);
        // At most one character between the first two blanks: the line names a port.
        if (shape.secondBlank != LineShape::kNoBlank && shape.secondBlank - first - 1 <= 1) {
            const std::size_t second = shape.secondBlank;
            const std::string_view port = line.substr(first + 1, second - first - 1);
            const std::string_view value = line.substr(second + 1);
            const std::uint32_t part = builder.partOf(port);
            builder.setValue(part, kAdapterPort, port);
            builder.setValue(part, key, shape.quoted ? builder.withoutQuotes(value) : value);
            continue;
        }
        if (key.empty()) continue;
        std::string_view value = line.substr(first + 1);
        if (shape.quoted) value = builder.withoutQuotes(value);
        if (key == kMacuaa) value = builder.macuaaForm(value);
        builder.setValue(ReplyRecordBuilder::kCommonPart, key, value);
    }

    builder.appendRecords(sink, kMaxRecordsPerReply, kMaxRecordBytesPerReply);
}

}  // namespace

void buildAdapterRecords(const std::vector<std::string_view>& lines, std::list<std::string>& records) {
    ReplyRecordBuilder builder;
    ListSink sink(records);
    buildRecords(ScannedViews(lines), builder, sink);
}

void buildAdapterRecords(const ReplyLines& lines, ReplyRecordBuilder& builder, RecordSink& sink) {
    buildRecords(lines, builder, sink);
}

namespace {

// What a byte means to the line scan.
enum ByteClass : std::uint8_t {
    kPlain = 0,
    kBlank = 1,
    kBracket = 2,  // '<' or '>': never admitted
    kQuote = 4,
    kControl = 8,  // below 0x21 (the blank aside) or DEL: not in an admitted key
};

constexpr std::array<std::uint8_t, 256> byteClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int byte = 0; byte < 0x20; ++byte) classes[byte] = kControl;
    classes[' '] = kBlank;
    classes['<'] = kBracket;
    classes['>'] = kBracket;
    classes['"'] = kQuote;
    classes[0x7F] = kControl;
    return classes;
}
constexpr std::array<std::uint8_t, 256> kByteClasses = byteClasses();

}  // namespace

// One pass over the line's bytes answers both rules: the key up to the first blank, the port
// up to the second, then the rest, each byte looked up once.
bool scanReplyLine(std::string_view line, LineShape& shape) {
    shape = LineShape{};
    const auto* const bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    std::uint8_t key = 0;
    std::size_t at = 0;
    for (; at < size; ++at) {
        const std::uint8_t kind = kByteClasses[bytes[at]];
        if (kind == kBlank) break;
        key |= kind;
    }
    std::uint8_t rest = 0;
    if (at < size) {
        shape.firstBlank = static_cast<std::uint32_t>(at);
        for (++at; at < size; ++at) {
            const std::uint8_t kind = kByteClasses[bytes[at]];
            if (kind == kBlank) {
                shape.secondBlank = static_cast<std::uint32_t>(at);
                break;
            }
            rest |= kind;
        }
        for (; at < size; ++at) rest |= kByteClasses[bytes[at]];
    }
    shape.quoted = ((key | rest) & kQuote) != 0;
    if ((key | rest) & kBracket) return false;
    if (shape.firstBlank == LineShape::kNoBlank) return true;  // no key: the line stores nothing
    if ((key & kControl) || bytes[0] == '/') return false;
    const std::string_view name = line.substr(0, shape.firstBlank);
    return !equalsIgnoringAsciiCase(name, "SUBNETADDRESS") && !equalsIgnoringAsciiCase(name, "BROADCASTADDRESS");
}

bool admitsReplyLine(std::string_view line) {
    LineShape shape;
    return scanReplyLine(line, shape);
}
