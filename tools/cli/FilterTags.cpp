#include "FilterTags.h"

#include <algorithm>
#include <set>

#include "Output.h"
#include "RecordFields.h"

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t lengthGap(const std::string& a, const std::string& b) {
    return a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
}

// The distance when it is below `limit`, else `limit`: a row of the table whose every cell has
// reached the limit ends the walk, since no later row can fall below it.
std::size_t distanceBelow(const std::string& a, const std::string& b, std::size_t limit) {
    // Two rows of the table of prefixes, the shorter name across.
    const std::string& across = a.size() <= b.size() ? a : b;
    const std::string& down = a.size() <= b.size() ? b : a;
    if (down.size() - across.size() >= limit) return limit;
    std::vector<std::size_t> previous(across.size() + 1);
    std::vector<std::size_t> current(across.size() + 1);
    for (std::size_t i = 0; i <= across.size(); ++i) previous[i] = i;
    for (std::size_t j = 1; j <= down.size(); ++j) {
        current[0] = j;
        std::size_t lowest = current[0];
        for (std::size_t i = 1; i <= across.size(); ++i) {
            const std::size_t replace = previous[i - 1] + (folded(across[i - 1]) == folded(down[j - 1]) ? 0 : 1);
            current[i] = std::min({replace, previous[i] + 1, current[i - 1] + 1});
            lowest = std::min(lowest, current[i]);
        }
        if (lowest >= limit) return limit;
        std::swap(previous, current);
    }
    return std::min(previous[across.size()], limit);
}

}  // namespace

namespace filterTags {

std::size_t distance(const std::string& a, const std::string& b) {
    return distanceBelow(a, b, std::max(a.size(), b.size()) + 1);
}

std::string unknownTagLines(const std::string& filter, const std::vector<std::string>& records) {
    if (records.empty()) return std::string();
    // Each tag once, in the order it first appears; the set is ordered, since names come from
    // the network.
    std::vector<std::string> carried;
    std::set<std::string> seen;
    for (const std::string& record : records) {
        const RecordFields fields = RecordFields::parse(record);
        for (const RecordFields::Field& field : fields.fields()) {
            if (seen.insert(field.name).second) carried.push_back(field.name);
        }
    }
    std::string lines;
    const RecordFields pairs = RecordFields::parse(filter);
    for (const RecordFields::Field& pair : pairs.fields()) {
        if (pair.value.empty() || seen.count(pair.name) != 0) continue;
        // A name more than twice as long as the tag (and 32 more) is no misspelling of it: it is
        // not compared, so that long names from the network cost a walk over them and no more.
        const std::size_t longest = 2 * pair.name.size() + 32;
        const std::string* nearest = nullptr;
        std::size_t best = longest + 1;
        for (const std::string& tag : carried) {
            if (tag.size() > longest || lengthGap(tag, pair.name) >= best) continue;
            const std::size_t apart = distanceBelow(tag, pair.name, best);
            if (apart < best) {
                nearest = &tag;
                best = apart;
                if (best == 0) break;
            }
        }
        lines += "cvnt: no adapter port carries the tag " + output::displayText(pair.name);
        if (nearest != nullptr) lines += "; the nearest tag they carry is " + output::displayText(*nearest);
        lines += "\n";
    }
    return lines;
}

}  // namespace filterTags
