#include "discovery/SweepRanges.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "text/NumberText.h"
#include "text/TaggedText.h"

namespace {

// Inclusive bounds in 64 bits, so that one past 255.255.255.255 is a number too.
struct Span {
    std::uint64_t first;
    std::uint64_t last;
};

struct Entry {
    bool excluded = false;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t mask = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One to `maxDigits` decimal digits at `at`, moving `at` past them.
bool readNumber(const std::string& text, std::size_t& at, std::size_t maxDigits, std::uint32_t& value) {
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && isDigit(text[at]) && at - start < maxDigits) {
        value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
        ++at;
    }
    return at > start && (at == text.size() || !isDigit(text[at]));
}

std::uint32_t prefixMask(std::uint32_t bits) { return bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits); }

// "/N" (0 to 32) or ":M.M.M.M" (contiguous from the top) at `at`, ending the text.
bool readMask(const std::string& text, std::size_t at, std::uint32_t& mask) {
    const char kind = text[at++];
    std::uint32_t result = 0;
    if (kind == '/') {
        std::uint32_t bits = 0;
        if (!readNumber(text, at, 2, bits) || bits > 32) return false;
        result = prefixMask(bits);
    } else {
        if (!readDottedQuad(text, at, result)) return false;
        const std::uint32_t hostBits = ~result;
        if ((hostBits & (hostBits + 1)) != 0) return false;
    }
    mask = result;
    return at == text.size();
}

// The mask of the smallest block that holds both addresses: their common leading bits.
std::uint32_t enclosingMask(std::uint32_t first, std::uint32_t last) {
    std::uint32_t differing = first ^ last;
    std::uint32_t bits = 32;
    while (differing != 0) {
        differing >>= 1;
        --bits;
    }
    return prefixMask(bits);
}

// One entry, without the blanks around it.
bool readEntry(const std::string& text, Entry& entry) {
    std::size_t at = 0;
    entry.excluded = text[0] == '!';
    if (entry.excluded) ++at;
    std::uint32_t address = 0;
    if (!readDottedQuad(text, at, address)) return false;
    if (at == text.size()) {
        entry.first = entry.last = address;
        entry.mask = ~std::uint32_t{0};
        return true;
    }
    if (text[at] == '/' || text[at] == ':') {
        if (!readMask(text, at, entry.mask)) return false;
        const std::uint32_t network = address & entry.mask;
        const std::uint32_t broadcast = network | ~entry.mask;
        // A /31 has two hosts and no network or broadcast address (RFC 3021); a /32 is its host.
        const bool whole = entry.excluded || entry.mask >= 0xFFFFFFFEu;
        entry.first = whole ? network : network + 1;
        entry.last = whole ? broadcast : broadcast - 1;
        return true;
    }
    if (text[at] != '-') return false;
    ++at;
    std::uint32_t last = 0;
    if (!readDottedQuad(text, at, last) || last < address) return false;
    entry.first = address;
    entry.last = last;
    if (at == text.size()) {
        entry.mask = enclosingMask(address, last);
        return true;
    }
    return (text[at] == '/' || text[at] == ':') && readMask(text, at, entry.mask);
}

// The entries of the value in its order; false at the first malformed one.
bool readEntries(const std::string& value, std::vector<Entry>& entries) {
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && isBlank(value[first])) ++first;
        while (last > first && isBlank(value[last - 1])) --last;
        if (last > first) {
            Entry entry;
            if (!readEntry(value.substr(first, last - first), entry)) return false;
            entries.push_back(entry);
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

bool SweepRanges::parse(const std::string& value) {
    blocks_.clear();
    hostCount_ = 0;
    searchedCount_ = 0;
    std::vector<Entry> entries;
    if (!readEntries(value, entries)) return false;

    // The ranges in the value's order: each adds the hosts that no range before it holds, with
    // its own mask. `covered` is the union so far, as disjoint spans that do not touch, so
    // every span is merged away at most once and the whole costs O(n log n) for n entries.
    std::vector<Block> blocks;
    std::map<std::uint64_t, std::uint64_t> covered;  // first -> last
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        if (entry.excluded) continue;
        const auto range = static_cast<std::uint32_t>(index + 1);
        const std::uint64_t first = entry.first;
        const std::uint64_t last = entry.last;
        auto next = covered.upper_bound(first);
        if (next != covered.begin() && std::prev(next)->second + 1 >= first) --next;
        std::uint64_t from = first;
        std::uint64_t low = first;
        std::uint64_t high = last;
        auto add = [&](std::uint64_t a, std::uint64_t b) {
            blocks.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), entry.mask, range});
            hostCount_ += b - a + 1;
        };
        while (next != covered.end() && next->first <= last + 1) {
            if (next->first > from) add(from, next->first - 1);
            from = std::max(from, next->second + 1);
            low = std::min(low, next->first);
            high = std::max(high, next->second);
            next = covered.erase(next);
        }
        if (from <= last) add(from, last);
        covered[low] = high;
    }
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.first < b.first; });

    std::vector<Span> excluded;
    for (const Entry& entry : entries) {
        if (entry.excluded) excluded.push_back({entry.first, entry.last});
    }
    std::sort(excluded.begin(), excluded.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<Span> cuts;
    for (const Span& span : excluded) {
        if (!cuts.empty() && span.first <= cuts.back().last + 1) {
            cuts.back().last = std::max(cuts.back().last, span.last);
        } else {
            cuts.push_back(span);
        }
    }

    // Both lists ascending and disjoint: one walk cuts the exclusions out.
    std::size_t cut = 0;
    for (const Block& block : blocks) {
        std::uint64_t from = block.first;
        const std::uint64_t last = block.last;
        while (cut < cuts.size() && cuts[cut].last < from) ++cut;
        for (std::size_t at = cut; at < cuts.size() && cuts[at].first <= last && from <= last; ++at) {
            if (cuts[at].first > from) {
                blocks_.push_back({static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(cuts[at].first - 1),
                                   block.mask, block.range});
            }
            from = std::max(from, cuts[at].last + 1);
        }
        if (from <= last) {
            blocks_.push_back({static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(last), block.mask, block.range});
        }
    }
    for (const Block& block : blocks_) searchedCount_ += std::uint64_t{block.last} - block.first + 1;
    return true;
}

bool SweepRanges::firstFrom(std::uint64_t from, std::uint32_t& host, std::uint32_t& mask) const {
    std::uint32_t range = 0;
    return firstFrom(from, host, mask, range);
}

bool SweepRanges::firstFrom(std::uint64_t from, std::uint32_t& host, std::uint32_t& mask, std::uint32_t& range) const {
    const auto block = std::lower_bound(blocks_.begin(), blocks_.end(), from,
                                        [](const Block& b, std::uint64_t address) { return b.last < address; });
    if (block == blocks_.end()) return false;
    host = static_cast<std::uint32_t>(std::max<std::uint64_t>(from, block->first));
    mask = block->mask;
    range = block->range;
    return true;
}

std::uint64_t SweepRanges::searchedBelow(std::uint64_t address) const {
    std::uint64_t below = 0;
    for (const Block& block : blocks_) {
        if (block.first >= address) break;
        below += std::min<std::uint64_t>(address - 1, block.last) - block.first + 1;
    }
    return below;
}

bool readSweep(const std::string& parameters, std::uint64_t mostHosts, SweepRanges& ranges) {
    ranges = SweepRanges();
    std::string value;
    if (!getTagValue(parameters, "SWEEP", value)) return true;
    if (!ranges.parse(value)) return false;
    if (ranges.hostCount() > mostHosts) {
        ranges = SweepRanges();
        return false;
    }
    return true;
}
