#include "protocol/ReplyRecordBuilder.h"

#include <algorithm>

#include "protocol/NcfPacket.h"
#include "text/NumberText.h"

namespace {

constexpr std::size_t kMacuaaDigits = 12;

// "<name>value</name>"
std::size_t elementSize(std::string_view name, std::string_view value) { return 2 * name.size() + 5 + value.size(); }

// Writes "<name>value</name>" at `out` and returns the position after it.
char* writeElement(char* out, std::string_view name, std::string_view value) {
    *out++ = '<';
    out = std::copy(name.begin(), name.end(), out);
    *out++ = '>';
    out = std::copy(value.begin(), value.end(), out);
    *out++ = '<';
    *out++ = '/';
    out = std::copy(name.begin(), name.end(), out);
    *out++ = '>';
    return out;
}

}  // namespace

ReplyRecordBuilder::ReplyRecordBuilder(std::size_t lineCount, std::size_t textBound) {
    // Each line sets at most two elements (a port line also sets ADAPTERPORT).
    elements_.reserve(2 * lineCount);
    changed_.reserve(textBound);
}

void ReplyRecordBuilder::setPortValue(std::string_view port, std::string_view name, std::string_view value) {
    set(partOf(port), name, value);
}

void ReplyRecordBuilder::setCommonValue(std::string_view name, std::string_view value) { set(0, name, value); }

std::uint32_t ReplyRecordBuilder::partOf(std::string_view port) {
    const std::size_t slot = port.empty() ? 0 : 1 + static_cast<unsigned char>(port.front());
    if (partOfPort_[slot] == 0) partOfPort_[slot] = parts_++;
    return partOfPort_[slot];
}

void ReplyRecordBuilder::set(std::uint32_t part, std::string_view name, std::string_view value) {
    if (name.empty()) return;
    elements_.push_back(Element{part, true, name, value});
}

void ReplyRecordBuilder::keepLastSettings() {
    // Sorted by part and name, in the order of setting, the settings of one name in one part
    // stand together, the last one at the end: every other one is dead. The sort costs
    // O(n log n) whatever names the adapter chooses, where a hash index of names whose hash the
    // sender knows is flooded by names that share one slot. Names are compared by their first
    // eight bytes first (as one number, so in byte order), by their whole text only when those
    // agree.
    struct SortKey {
        std::uint64_t head;
        std::uint32_t part;
        std::uint32_t number;
    };
    std::vector<SortKey> keys(elements_.size());
    for (std::uint32_t number = 0; number < keys.size(); ++number) {
        const std::string_view name = elements_[number].name;
        std::uint64_t head = 0;
        for (std::size_t at = 0; at < 8; ++at)
            head = head << 8 | (at < name.size() ? static_cast<unsigned char>(name[at]) : 0u);
        keys[number] = SortKey{head, elements_[number].part, number};
    }
    // A bottom-up merge sort: stable, so settings of one name keep their order, and its worst
    // case is its usual one, also for the nearly sorted runs that replies are. Its buffer is
    // allocated as everything else is (std::stable_sort would quietly do without one).
    const auto before = [this](const SortKey& a, const SortKey& b) {
        if (a.part != b.part) return a.part < b.part;
        if (a.head != b.head) return a.head < b.head;
        return elements_[a.number].name < elements_[b.number].name;
    };
    std::vector<SortKey> merged(keys.size());
    const std::size_t count = keys.size();
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            std::merge(keys.begin() + low, keys.begin() + middle, keys.begin() + middle, keys.begin() + high,
                       merged.begin() + low, before);
        }
        keys.swap(merged);
    }
    for (std::size_t at = 0; at + 1 < keys.size(); ++at) {
        const SortKey& key = keys[at];
        const SortKey& next = keys[at + 1];
        Element& element = elements_[key.number];
        if (key.part == next.part && key.head == next.head && element.name == elements_[next.number].name)
            element.live = false;
    }
}

std::string_view ReplyRecordBuilder::withoutQuotes(std::string_view value) {
    if (value.find('"') == std::string_view::npos) return value;
    const std::size_t start = changed_.size();
    for (const char c : value)
        if (c != '"') changed_ += c;
    return std::string_view(changed_).substr(start);
}

std::string_view ReplyRecordBuilder::macuaaForm(std::string_view wireDigits) {
    const std::array<std::uint8_t, 6> bytes = macWireBytes(std::string(wireDigits));
    const std::size_t start = changed_.size();
    changed_ += hexText(bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
    return std::string_view(changed_).substr(start, kMacuaaDigits);
}

void ReplyRecordBuilder::appendRecords(std::list<std::string>& records, std::size_t maxRecords, std::size_t maxBytes) {
    keepLastSettings();

    // The live elements grouped by part, each group in the order of setting (a counting sort):
    // starts[part] .. starts[part + 1] in `order`; sizes[part] the length of the part's text.
    std::vector<std::size_t> counts(3 * static_cast<std::size_t>(parts_) + 1, 0);
    std::size_t* const sizes = counts.data();
    std::size_t* const starts = sizes + parts_;
    std::size_t* const next = starts + parts_ + 1;
    for (const Element& element : elements_) {
        if (!element.live) continue;
        sizes[element.part] += elementSize(element.name, element.value);
        ++starts[element.part + 1];
    }
    for (std::uint32_t part = 0; part < parts_; ++part) {
        starts[part + 1] += starts[part];
        next[part] = starts[part];
    }
    std::vector<std::uint32_t> order(starts[parts_]);
    for (std::uint32_t number = 0; number < elements_.size(); ++number)
        if (elements_[number].live) order[next[elements_[number].part]++] = number;

    // Each record is written once, into a string of its final size.
    const auto writePart = [this, &order, starts](std::size_t part, char* out) {
        for (std::size_t at = starts[part]; at < starts[part + 1]; ++at)
            out = writeElement(out, elements_[order[at]].name, elements_[order[at]].value);
        return out;
    };
    std::string common(sizes[0], '\0');
    writePart(0, &common[0]);

    std::size_t count = 0;
    std::size_t bytes = 0;
    for (const std::uint32_t part : partOfPort_) {
        if (part == 0) continue;
        const std::size_t size = sizes[part] + common.size();
        if (count == maxRecords || size > maxBytes - bytes) break;
        ++count;
        bytes += size;
        std::string record(size, '\0');
        char* const end = writePart(part, &record[0]);
        std::copy(common.begin(), common.end(), end);
        records.push_back(std::move(record));
    }
}
