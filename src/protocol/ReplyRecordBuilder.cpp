#include "protocol/ReplyRecordBuilder.h"

#include <algorithm>
#include <cstring>

#include "protocol/NcfPacket.h"
#include "protocol/RecordSink.h"

namespace {

constexpr std::size_t kMacuaaDigits = 12;
constexpr std::string_view kMacuaa = "MACUAA";
constexpr std::string_view kAdapterPort = "ADAPTERPORT";

// The first eight bytes of a name as one number (missing bytes 0): with the name's size it tells
// names of up to eight bytes apart, and it orders names consistently (not by their text: the sort
// only has to bring the settings of one name together).
std::uint64_t headOf(std::string_view name) {
    std::uint64_t head = 0;
    if (name.size() >= 8) {
        std::memcpy(&head, name.data(), 8);  // one load
        return head;
    }
    for (std::size_t at = 0; at < name.size(); ++at)
        head |= std::uint64_t{static_cast<unsigned char>(name[at])} << (8 * at);
    return head;
}

// Whether two names of equal heads are equal: for eight bytes or fewer the head and the size
// tell it.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.size() <= 8 || std::memcmp(a.data() + 8, b.data() + 8, a.size() - 8) == 0);
}

// "<name>value</name>"
std::size_t elementSize(std::string_view name, std::string_view value) { return 2 * name.size() + 5 + value.size(); }

// Copies `text` to `out` and returns the position after it. Names and values are mostly a few
// bytes long: up to 16 bytes are moved as two overlapping words (or halves, or bytes), which
// stay within both ranges, instead of a call per piece.
char* copyText(char* out, std::string_view text) {
    const char* const in = text.data();
    const std::size_t size = text.size();
    if (size >= 8 && size <= 16) {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::memcpy(&first, in, 8);
        std::memcpy(&last, in + size - 8, 8);
        std::memcpy(out, &first, 8);
        std::memcpy(out + size - 8, &last, 8);
    } else if (size >= 4 && size < 8) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, in, 4);
        std::memcpy(&last, in + size - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + size - 4, &last, 4);
    } else if (size < 4) {
        for (std::size_t at = 0; at < size; ++at) out[at] = in[at];
    } else {
        std::memcpy(out, in, size);
    }
    return out + size;
}

// Writes "<name>value</name>" at `out` and returns the position after it.
char* writeElement(char* out, std::string_view name, std::string_view value) {
    *out++ = '<';
    out = copyText(out, name);
    *out++ = '>';
    out = copyText(out, value);
    *out++ = '<';
    *out++ = '/';
    out = copyText(out, name);
    *out++ = '>';
    return out;
}

}  // namespace

ReplyRecordBuilder::ReplyRecordBuilder() { start(0, 0); }

void ReplyRecordBuilder::start(std::size_t lineCount, std::size_t textBound) {
    for (const std::uint16_t slot : portSlots_) partOfPort_[slot] = 0;
    portSlots_.clear();
    elements_.clear();
    // Each line sets at most two elements (a port line also sets ADAPTERPORT).
    elements_.reserve(2 * lineCount);
    live_.clear();
    parts_.clear();
    parts_.push_back(Part{kNone, kNone, kNone, 0});
    // The changed values are views of this text: it must not move while the reply is built.
    changed_.clear();
    if (changed_.capacity() < textBound) changed_.reserve(textBound);
    lookThrough_ = lineCount <= kLookThroughLines;
}

std::uint32_t ReplyRecordBuilder::partOf(std::string_view port) {
    const std::size_t slot = port.empty() ? 0 : 1 + static_cast<unsigned char>(port.front());
    if (partOfPort_[slot] == 0) {
        partOfPort_[slot] = static_cast<std::uint32_t>(parts_.size());
        Part& added = parts_.emplace_back();
        added.first = kNone;
        added.last = kNone;
        added.adapterPort = kNone;
        added.size = 0;
        portSlots_.push_back(static_cast<std::uint16_t>(slot));
    }
    return partOfPort_[slot];
}

void ReplyRecordBuilder::drop(Part& part, std::uint32_t number) {
    Element& element = elements_[number];
    element.live = false;
    part.size -= elementSize(element.name, element.value);
    if (element.previous == kNone) {
        part.first = element.next;
    } else {
        elements_[element.previous].next = element.next;
    }
    if (element.next == kNone) {
        part.last = element.previous;
    } else {
        elements_[element.next].previous = element.previous;
    }
}

void ReplyRecordBuilder::setValue(std::uint32_t part, std::string_view name, std::string_view value) {
    if (name.empty()) return;
    static const std::uint64_t adapterPortHead = headOf(kAdapterPort);
    Part& owner = parts_[part];
    const std::uint64_t head = headOf(name);
    const bool adapterPort = head == adapterPortHead && sameName(name, kAdapterPort);
    if (lookThrough_) {
        // At most one live element of a name per part, which is dropped from the part's list, so
        // that the list holds its live elements only. ADAPTERPORT, set again by every port line,
        // is known without a look.
        if (adapterPort) {
            if (owner.adapterPort != kNone) drop(owner, owner.adapterPort);
        } else {
            // The live names of every part side by side, in no order: one look through them
            // follows no links.
            for (std::size_t at = 0; at < live_.size(); ++at) {
                const LiveName& entry = live_[at];
                if (entry.head != head || entry.part != part || !sameName(elements_[entry.number].name, name)) continue;
                drop(owner, entry.number);
                live_[at] = live_.back();
                live_.pop_back();
                break;
            }
            LiveName& entry = live_.emplace_back();  // filled in place, as the element below
            entry.head = head;
            entry.part = part;
            entry.number = static_cast<std::uint32_t>(elements_.size());
        }
        owner.size += elementSize(name, value);
    }
    const auto number = static_cast<std::uint32_t>(elements_.size());
    // Filled in place: an element made on the stack and copied would be read back in one piece
    // right after being written in small ones, which stalls the copy.
    Element& element = elements_.emplace_back();
    element.name = name;
    element.value = value;
    element.head = head;
    element.part = part;
    element.previous = owner.last;
    element.next = kNone;
    element.live = true;
    if (owner.first == kNone) {
        owner.first = number;
    } else {
        elements_[owner.last].next = number;
    }
    owner.last = number;
    if (adapterPort) owner.adapterPort = number;
}

void ReplyRecordBuilder::keepLastSettings() {
    // Sorted by part and name, in the order of setting, the settings of one name in one part
    // stand together, the last one at the end: every other one is dead. The sort costs
    // O(n log n) whatever names the adapter chooses, where a hash index of names whose hash the
    // sender knows is flooded by names that share one slot. Names are compared by their first
    // eight bytes (as one number) and their size first, by the rest of their text only when
    // those agree.
    const std::size_t count = elements_.size();
    sortKeys_.resize(count);
    for (std::uint32_t number = 0; number < count; ++number) {
        const Element& element = elements_[number];
        const auto size = static_cast<std::uint32_t>(element.name.size());
        sortKeys_[number] = SortKey{element.head, element.part, size, number};
    }
    // A bottom-up merge sort: stable, so settings of one name keep their order of setting, and
    // its worst case is its usual one. Its buffer is kept as everything else is
    // (std::stable_sort would quietly do without one).
    const auto before = [this](const SortKey& a, const SortKey& b) {
        if (a.part != b.part) return a.part < b.part;
        if (a.head != b.head) return a.head < b.head;
        if (a.size != b.size) return a.size < b.size;
        return a.size > 8 &&
               std::memcmp(elements_[a.number].name.data() + 8, elements_[b.number].name.data() + 8, a.size - 8) < 0;
    };
    merged_.resize(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            std::merge(sortKeys_.begin() + low, sortKeys_.begin() + middle, sortKeys_.begin() + middle,
                       sortKeys_.begin() + high, merged_.begin() + low, before);
        }
        sortKeys_.swap(merged_);
    }
    for (std::size_t at = 0; at + 1 < count; ++at) {
        const SortKey& key = sortKeys_[at];
        const SortKey& next = sortKeys_[at + 1];
        if (key.part == next.part && key.head == next.head &&
            sameName(elements_[key.number].name, elements_[next.number].name))
            elements_[key.number].live = false;
    }
    for (const Element& element : elements_)
        if (element.live) parts_[element.part].size += elementSize(element.name, element.value);
}

std::string_view ReplyRecordBuilder::withoutQuotes(std::string_view value) {
    std::size_t quote = value.find('"');
    if (quote == std::string_view::npos) return value;
    const std::size_t start = changed_.size();
    std::size_t from = 0;
    // The runs between the quotes, each copied at once.
    for (; quote != std::string_view::npos; quote = value.find('"', from)) {
        changed_.append(value.data() + from, quote - from);
        from = quote + 1;
    }
    changed_.append(value.data() + from, value.size() - from);
    return std::string_view(changed_).substr(start);
}

std::string_view ReplyRecordBuilder::macuaaForm(std::string_view wireDigits) {
    static const char kDigits[] = "0123456789abcdef";
    const std::array<std::uint8_t, 6> bytes = macWireBytes(wireDigits);
    const std::size_t start = changed_.size();
    for (const std::uint8_t byte : bytes) {
        changed_ += kDigits[byte >> 4];
        changed_ += kDigits[byte & 0x0F];
    }
    return std::string_view(changed_).substr(start, kMacuaaDigits);
}

char* ReplyRecordBuilder::writePart(const Part& part, char* out, KeyValues& key) const {
    for (std::uint32_t at = part.first; at != kNone; at = elements_[at].next) {
        const Element& element = elements_[at];
        if (!element.live) continue;
        if (!key.macuaaSeen && element.name == kMacuaa) {
            key.macuaa = element.value;
            key.macuaaSeen = true;
        } else if (!key.portSeen && element.name == kAdapterPort) {
            key.port = element.value;
            key.portSeen = true;
        }
        out = writeElement(out, element.name, element.value);
    }
    return out;
}

void ReplyRecordBuilder::appendRecords(RecordSink& sink, std::size_t maxRecords, std::size_t maxBytes) {
    if (!lookThrough_) keepLastSettings();
    // Slots in ascending order are ports in ascending byte order, the empty port first.
    std::sort(portSlots_.begin(), portSlots_.end());

    KeyValues common;
    common_.resize(parts_[0].size);
    writePart(parts_[0], &common_[0], common);

    std::size_t count = 0;
    std::size_t bytes = 0;
    for (const std::uint16_t slot : portSlots_) {
        const Part& part = parts_[partOfPort_[slot]];
        const std::size_t size = part.size + common_.size();
        if (count == maxRecords || size > maxBytes - bytes) break;
        ++count;
        bytes += size;
        std::string record(size, '\0');
        KeyValues own;
        char* const end = writePart(part, &record[0], own);
        std::copy(common_.begin(), common_.end(), end);
        // The port's elements come first: its own MACUAA or ADAPTERPORT is the record's first.
        sink.take(std::move(record), own.macuaaSeen ? own.macuaa : common.macuaa,
                  own.portSeen ? own.port : common.port);
    }
}
