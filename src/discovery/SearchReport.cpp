#include "discovery/SearchReport.h"

#include <algorithm>

#include "text/NumberText.h"
#include "text/TaggedText.h"

namespace {

constexpr std::uint64_t kRangeKeys = std::uint64_t{1} << 32;

// A query to the address with every host bit of its mask set reaches the whole subnet; a /31
// or /32 has no such address (RFC 3021).
bool isBroadcastOf(std::uint32_t target, std::uint32_t mask) { return mask < 0xFFFFFFFEu && (target | mask) == ~0u; }

std::string number(std::uint64_t value) { return std::to_string(value); }

void append(std::string& text, const char* name, const std::string& value) { text += makeElement(name, value); }

void add(PassTally& into, const PassTally& tally) {
    into.replies += tally.replies;
    into.records += tally.records;
    into.junk += tally.junk;
    into.refused += tally.refused;
    into.displaced += tally.displaced;
    into.overAdapters += tally.overAdapters;
}

void appendCounts(std::string& text, std::uint64_t passes, std::uint64_t unopened, std::uint64_t queries,
                  std::uint64_t failed, const std::string& byCode, const PassTally& tally) {
    append(text, "PASSES", number(passes));
    append(text, "UNOPENED", number(unopened));
    append(text, "QUERIES", number(queries));
    append(text, "FAILEDSENDS", number(failed));
    append(text, "SENDERRORS", byCode);
    append(text, "REPLIES", number(tally.replies));
    append(text, "RECORDS", number(tally.records));
    append(text, "JUNK", number(tally.junk));
    append(text, "OVERSHARE", number(tally.refused));
    append(text, "DISPLACED", number(tally.displaced));
    append(text, "OVERADAPTERS", number(tally.overAdapters));
}

}  // namespace

void SearchReport::Failures::add(std::uint32_t code) {
    ++total;
    const auto at = std::lower_bound(byCode.begin(), byCode.end(), code,
                                     [](const std::pair<std::uint32_t, std::uint64_t>& entry, std::uint32_t c) {
                                         return entry.first < c;
                                     });
    if (at != byCode.end() && at->first == code) {
        ++at->second;
    } else if (byCode.size() < kMostCodes) {
        byCode.insert(at, {code, 1});
    }
}

void SearchReport::start(std::uint32_t timeoutMs) {
    *this = SearchReport();
    started_ = true;
    timeoutMs_ = timeoutMs;
}

void SearchReport::refuse(std::uint32_t code) { result_ = code; }

SearchReport::Entry& SearchReport::entryOf(const SearchTarget& target) {
    const std::uint64_t key = target.fromRange ? kRangeKeys + target.range : target.address;
    const auto found = index_.find(key);
    Entry* entry = nullptr;
    if (found != index_.end()) {
        entry = &entries_[found->second];
    } else if (entries_.size() < kMostEntries) {
        index_.emplace(key, entries_.size());
        entries_.emplace_back();
        entry = &entries_.back();
        entry->mask = target.mask;
        if (target.fromRange) {
            entry->kind = Kind::Range;
            entry->range = target.range;
            entry->first = entry->last = target.address;
        } else {
            entry->kind = isBroadcastOf(target.address, target.mask) ? Kind::Subnet : Kind::Host;
            entry->target = target.address;
        }
    } else {
        if (!hasRest_) {
            hasRest_ = true;
            rest_.kind = Kind::Rest;
            rest_.first = rest_.last = target.address;
        }
        entry = &rest_;
    }
    if (entry->kind == Kind::Range || entry->kind == Kind::Rest) {
        entry->first = std::min(entry->first, target.address);
        entry->last = std::max(entry->last, target.address);
    }
    return *entry;
}

void SearchReport::passNotOpened(const SearchTarget& target) {
    Entry& entry = entryOf(target);
    ++entry.passes;
    ++entry.unopened;
}

void SearchReport::querySent(const SearchTarget& target, std::uint32_t code) {
    Entry& entry = entryOf(target);
    ++entry.queries;
    if (code == 0) return;
    entry.failures.add(code);
    failures_.add(code);
}

void SearchReport::passEnded(const SearchTarget& target, const PassTally& tally) {
    Entry& entry = entryOf(target);
    ++entry.passes;
    add(entry.tally, tally);
}

void SearchReport::unaskedDatagrams(std::uint64_t count) { unasked_ += count; }

void SearchReport::sharedJunk(std::uint64_t count) { sharedJunk_ += count; }

namespace {

std::string codesText(const std::vector<std::pair<std::uint32_t, std::uint64_t>>& byCode) {
    std::string text;
    for (const auto& code : byCode) text += number(code.first) + ":" + number(code.second) + ";";
    return text;
}

}  // namespace

std::string SearchReport::textOf(const Entry& entry) {
    std::string text;
    switch (entry.kind) {
    case Kind::Subnet:
    case Kind::Host:
        append(text, "KIND", entry.kind == Kind::Subnet ? "subnet" : "host");
        append(text, "TARGET", addressToText(entry.target));
        append(text, "NETMASK", addressToText(entry.mask));
        break;
    case Kind::Range:
        append(text, "KIND", "range");
        append(text, "RANGE", number(entry.range));
        append(text, "FIRST", addressToText(entry.first));
        append(text, "LAST", addressToText(entry.last));
        append(text, "NETMASK", addressToText(entry.mask));
        break;
    case Kind::Rest:
        append(text, "KIND", "rest");
        append(text, "FIRST", addressToText(entry.first));
        append(text, "LAST", addressToText(entry.last));
        break;
    }
    appendCounts(text, entry.passes, entry.unopened, entry.queries, entry.failures.total,
                 codesText(entry.failures.byCode), entry.tally);
    return text;
}

std::vector<std::string> SearchReport::texts() const {
    std::vector<std::string> texts;
    if (!started_) return texts;
    std::uint64_t passes = 0;
    std::uint64_t unopened = 0;
    std::uint64_t queries = 0;
    PassTally tally;
    auto sum = [&](const Entry& entry) {
        passes += entry.passes;
        unopened += entry.unopened;
        queries += entry.queries;
        add(tally, entry.tally);
    };
    for (const Entry& entry : entries_) sum(entry);
    if (hasRest_) sum(rest_);
    tally.junk += sharedJunk_;

    std::string search;
    append(search, "KIND", "search");
    append(search, "RESULT", number(result_));
    append(search, "TIMEOUT", number(timeoutMs_));
    appendCounts(search, passes, unopened, queries, failures_.total, codesText(failures_.byCode), tally);
    append(search, "UNASKED", number(unasked_));
    append(search, "ENTRIES", number(entries_.size() + (hasRest_ ? 1 : 0)));
    texts.reserve(entries_.size() + 2);
    texts.push_back(std::move(search));
    // The passes of a group are seen out of order (one that cannot open before the queries of
    // those before it): the entries go in ascending order of their first address, as a run
    // searches them.
    std::vector<const Entry*> ordered;
    ordered.reserve(entries_.size());
    for (const Entry& entry : entries_) ordered.push_back(&entry);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) {
        return (a->kind == Kind::Range ? a->first : a->target) < (b->kind == Kind::Range ? b->first : b->target);
    });
    for (const Entry* entry : ordered) texts.push_back(textOf(*entry));
    if (hasRest_) texts.push_back(textOf(rest_));
    return texts;
}
