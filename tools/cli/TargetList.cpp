#include "TargetList.h"

#include <algorithm>
#include <cstddef>

#include "Errors.h"
#include "Options.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/SubnetTable.h"
#include "discovery/SweepRanges.h"
#include "text/NumberText.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A host name as RFC 1123 writes one (and Windows' own names with "_"): labels of letters,
// digits, "-" and "_" of 1 to 63 characters joined by ".", neither beginning nor ending with
// "-", 253 characters at most, a final "." allowed. Its last label holds a letter, so that a
// mistyped address ("10.1.2", "10.1.2.300") is never taken for a name and looked up.
bool isHostName(const std::string& text) {
    std::string name = text;
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (name.empty() || name.size() > 253) return false;
    std::size_t start = 0;
    bool lastHasLetter = false;
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        const std::size_t length = end - start;
        if (length == 0 || length > 63 || name[start] == '-' || name[end - 1] == '-') return false;
        lastHasLetter = false;
        for (std::size_t at = start; at < end; ++at) {
            const char c = name[at];
            if (!isLetter(c) && !isDigit(c) && c != '-' && c != '_') return false;
            if (isLetter(c)) lastHasLetter = true;
        }
        start = end + 1;
    }
    return lastHasLetter;
}

unsigned prefixLength(std::uint32_t mask) {
    unsigned bits = 0;
    for (; mask != 0; mask <<= 1) ++bits;
    return bits;
}

// ADDR/MASK or ADDR:MASK: false when `text` is not one.
bool parseBlock(const std::string& text, std::uint32_t& address, std::uint32_t& mask) {
    const std::size_t separator = text.find_first_of("/:");
    return separator != std::string::npos && ipv4::parseAddress(text.substr(0, separator), address) &&
           ipv4::parseMask(text.substr(separator + 1), mask);
}

std::string blockEntry(std::uint32_t address, std::uint32_t mask) {
    return addressToText(address & mask) + "/" + std::to_string(prefixLength(mask));
}

// A.B.C.D-E or A.B.C.D-W.X.Y.Z, first <= last: false when `text` is not one.
bool parseSpan(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos || !ipv4::parseAddress(text.substr(0, dash), first)) return false;
    const std::string end = text.substr(dash + 1);
    if (!end.empty() && end.size() <= 3 && std::all_of(end.begin(), end.end(), isDigit)) {
        const unsigned part = static_cast<unsigned>(std::stoul(end));
        if (part > 255) return false;
        last = (first & 0xFFFFFF00u) | part;
    } else if (!ipv4::parseAddress(end, last)) {
        return false;
    }
    return first <= last;
}

std::string spanEntry(std::uint32_t first, std::uint32_t last) {
    return addressToText(first) + "-" + addressToText(last);
}

// The blanks of a targets file's lines.
const char* const kBlanks = " \t\r\f\v";

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The rest of `line` after its keyword `word` and the blanks that follow it; false when the
// line is not the word alone and does not begin with it and a blank.
bool afterKeyword(const std::string& line, const char* word, std::string& rest) {
    const std::string keyword = word;
    if (line == keyword) {
        rest.clear();
        return true;
    }
    if (line.size() <= keyword.size() || line.compare(0, keyword.size(), keyword) != 0) return false;
    const char next = line[keyword.size()];
    if (next != ' ' && next != '\t') return false;
    rest = trimmed(line.substr(keyword.size()));
    return true;
}

}  // namespace

const char* const TargetList::kTargetForms =
    "ADDR/MASK, ADDR:MASK or ADDR in dotted decimal (the mask dotted or as a prefix length 1 to 32) or a host name";
const char* const TargetList::kRangeForms = "ADDR/MASK, ADDR:MASK, A.B.C.D-E or A.B.C.D-W.X.Y.Z";
const char* const TargetList::kExclusionForms = "ADDR, a range A.B.C.D-E or A.B.C.D-W.X.Y.Z, or ADDR/MASK";

bool TargetList::addTarget(const std::string& text, const std::string& where) {
    std::uint32_t address = 0;
    std::uint32_t mask = 0xFFFFFFFFu;
    if (text.find_first_of("/:") != std::string::npos) {
        if (!parseBlock(text, address, mask)) return false;
    } else if (!ipv4::parseAddress(text, address)) {
        if (!isHostName(text)) return false;
        targets_.push_back({text, where, text, 0, mask});
        const bool known = std::any_of(names_.begin(), names_.end(), [&](const HostName& n) { return n.name == text; });
        if (!known) names_.push_back({text, where});
        return true;
    }
    targets_.push_back({text, where, std::string(), address, mask});
    return true;
}

bool TargetList::addSweep(const std::string& range) {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    if (range.find('-') == std::string::npos) {
        if (!parseBlock(range, address, mask)) return false;
        sweeps_ += blockEntry(address, mask) + ";";
        return true;
    }
    // A range, perhaps followed by the mask of its records.
    const std::size_t separator = range.find_first_of("/:", range.find('-'));
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (!parseSpan(range.substr(0, separator), first, last)) return false;
    std::string entry = spanEntry(first, last);
    if (separator != std::string::npos) {
        if (!ipv4::parseMask(range.substr(separator + 1), mask)) return false;
        entry += "/" + std::to_string(prefixLength(mask));
    }
    sweeps_ += entry + ";";
    return true;
}

bool TargetList::addExclusion(const std::string& text) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::string entry;
    if (text.find('-') != std::string::npos) {
        if (!parseSpan(text, first, last)) return false;
        entry = spanEntry(first, last);
    } else if (text.find_first_of("/:") != std::string::npos) {
        std::uint32_t mask = 0;
        if (!parseBlock(text, first, mask)) return false;
        first &= mask;
        last = first | ~mask;
        entry = blockEntry(first, mask);
    } else {
        if (!ipv4::parseAddress(text, first)) return false;
        last = first;
        entry = addressToText(first);
    }
    exclusions_ += "!" + entry + ";";
    excludedSpans_ += spanEntry(first, last) + ";";
    return true;
}

void TargetList::addFile(const std::string& name, const std::string& content) {
    std::size_t start = 0;
    // A byte order mark, as Notepad writes one at the start of a UTF-8 file.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    for (unsigned long line = 1; start <= content.size(); ++line) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string text = content.substr(start, end - start);
        start = end + 1;
        text = trimmed(text.substr(0, text.find('#')));
        if (text.empty()) continue;
        const std::string where = name + ":" + std::to_string(line);
        std::string rest;
        if (afterKeyword(text, "sweep", rest)) {
            if (!addSweep(rest)) {
                throw UsageError(where + ": sweep takes a range " + std::string(kRangeForms) + ", not " +
                                 errors::quoted(rest));
            }
        } else if (afterKeyword(text, "exclude", rest)) {
            if (!addExclusion(rest)) {
                throw UsageError(where + ": exclude takes " + std::string(kExclusionForms) + ", not " +
                                 errors::quoted(rest));
            }
        } else if (!addTarget(text, where)) {
            throw UsageError(where + ": a target is " + std::string(kTargetForms) +
                             ", sweep RANGE or exclude ADDR|RANGE|BLOCK, not " + errors::quoted(text));
        }
    }
}

std::string TargetList::sweepValue() const { return sweeps_.empty() ? std::string() : sweeps_ + exclusions_; }

std::string TargetList::remoteSubnets(const ResolvedNames& addresses, bool unicast) const {
    // Every address but the excluded ones, and the excluded ones, as the plug-in's reader of
    // SWEEP takes them: a target is left in, left out or refused by what it would reach.
    SweepRanges kept;
    SweepRanges excluded;
    const bool excluding = !exclusions_.empty();
    if (excluding) {
        kept.parse("0.0.0.0-255.255.255.255;" + exclusions_);
        excluded.parse(excludedSpans_);
    }
    std::string value;
    for (const Target& target : targets_) {
        std::uint32_t address = target.address;
        if (!target.name.empty()) {
            const auto found = addresses.find(target.name);
            if (found == addresses.end()) {
                throw UsageError(target.where + ": the host name " + errors::quoted(target.name) + " was not resolved");
            }
            address = found->second;
        }
        const std::string entry = addressToText(address) + ":" + addressToText(target.mask) + ";";
        if (excluding) {
            // Where the plug-in sends this entry's query: the broadcast address, which every
            // host of the subnet hears, or with UNICAST the address alone.
            SubnetTable table;
            addRemoteSubnets(table, entry, unicast);
            std::uint32_t aim = 0;
            std::uint32_t mask = 0;
            table.entryFrom(0, aim, mask);
            const std::uint32_t first = unicast ? aim : aim & mask;
            std::uint32_t host = 0;
            std::uint32_t ignored = 0;
            const bool reachesExcluded = excluded.firstFrom(first, host, ignored) && host <= aim;
            const bool reachesKept = kept.firstFrom(first, host, ignored) && host <= aim;
            if (!reachesKept) continue;
            if (reachesExcluded) {
                throw UsageError(target.where + ": an exclusion leaves out part of " + target.text +
                                 ", whose one query goes to its broadcast address and reaches every host of it; "
                                 "sweep it (sweep " + target.text + ") to leave hosts out");
            }
        }
        value += entry;
    }
    return value;
}
