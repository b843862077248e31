#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "discovery/PassTally.h"
#include "discovery/SearchTargets.h"

// The report of one search, for the administrator who asks why it found what it found: per pass
// where its queries went, how many left and which failed with which code, what came back and
// what was left out. A sweep's passes are reported per range (one entry per SWEEP entry, summed
// over its hosts) and every entry counts by code rather than by send, so that the report's size
// follows neither the hosts of a sweep nor its queries: at most kMostEntries entries, after which
// every further pass is summed into one last entry, and at most kMostCodes codes an entry.
//
// Written as tagged text, one text per entry after one for the whole search (texts()), the
// entries in ascending order of their first address, the rest entry last:
//   KIND          search (the first text), subnet (a query to a subnet's broadcast address), host
//                 (to one address), range (the hosts of one SWEEP entry) or rest (every pass
//                 after the first kMostEntries entries)
//   TARGET        subnet and host: the address the queries went to
//   RANGE         range: the place of its SWEEP entry, from 1
//   FIRST, LAST   range and rest: the lowest and the highest address asked
//   NETMASK       subnet, host and range: the mask the records are read with
//   RESULT        search: Discover's code (87 for a refused text, which ran no pass)
//   TIMEOUT       search: each pass's time-out in milliseconds
//   PASSES        passes run, UNOPENED those of them whose socket or chain could not be had
//   QUERIES       queries sent, FAILEDSENDS those of them that failed, SENDERRORS the failures
//                 by code as CODE:COUNT; in ascending order of the code (the first kMostCodes
//                 codes met; failures of later codes count in FAILEDSENDS alone)
//   REPLIES, RECORDS, JUNK, OVERSHARE, DISPLACED, OVERADAPTERS   the sums of PassTally's counts
//                 (OVERSHARE its refused); the search's JUNK also counts the datagrams without
//                 an answer on the sockets that range passes share, which are judged before
//                 their sender's pass is known
//   UNASKED       search: datagrams that reached a socket the range passes share from an
//                 address that no open pass asked (they belong to no pass)
//   ENTRIES       search: the texts that follow it
// Every count is a decimal number; every element above is written for its kinds, 0 too.
class SearchReport {
public:
    static constexpr std::size_t kMostEntries = 256;
    static constexpr std::size_t kMostCodes = 8;
    // The longest text an entry or the search can have: every element above with the widest
    // number it can hold (20 digits of a count, 10 of a code) and kMostCodes codes. A report
    // then holds at most kMostEntries + 2 texts of this size, about 210 KiB, whatever the run.
    static constexpr std::size_t kMostTextBytes = 832;

    // Forgets the last search: the report of a new one, whose passes each listen `timeoutMs`.
    void start(std::uint32_t timeoutMs);
    // The search ran no pass and its call answers `code`.
    void refuse(std::uint32_t code);
    // A pass that could not open (no chain, no socket, no receiving thread): nothing was sent.
    void passNotOpened(const SearchTarget& target);
    // One query of the pass left (code 0) or failed with `code`.
    void querySent(const SearchTarget& target, std::uint32_t code);
    // The pass ended and stored its records.
    void passEnded(const SearchTarget& target, const PassTally& tally);
    void unaskedDatagrams(std::uint64_t count);
    // Datagrams without an answer on the sockets that range passes share: the search's alone.
    void sharedJunk(std::uint64_t count);

    // The texts of the last search, the search's own first; none before the first search.
    std::vector<std::string> texts() const;

private:
    enum class Kind { Subnet, Host, Range, Rest };
    // Send failures by code, at most kMostCodes of them.
    struct Failures {
        std::vector<std::pair<std::uint32_t, std::uint64_t>> byCode;  // ascending codes
        std::uint64_t total = 0;
        void add(std::uint32_t code);
    };
    struct Entry {
        Kind kind = Kind::Subnet;
        std::uint32_t target = 0;  // subnet and host
        std::uint32_t range = 0;
        std::uint32_t first = 0;   // range and rest
        std::uint32_t last = 0;
        std::uint32_t mask = 0;
        std::uint64_t passes = 0;
        std::uint64_t unopened = 0;
        std::uint64_t queries = 0;
        Failures failures;
        PassTally tally;
    };

    // The entry of the target's pass, made when the pass is first seen; the rest entry once
    // kMostEntries are made.
    Entry& entryOf(const SearchTarget& target);
    static std::string textOf(const Entry& entry);

    bool started_ = false;
    std::uint32_t result_ = 0;
    std::uint32_t timeoutMs_ = 0;
    std::uint64_t unasked_ = 0;
    std::uint64_t sharedJunk_ = 0;
    Failures failures_;
    std::vector<Entry> entries_;  // in the order the passes were first seen
    // A subnet-table target by its address, a range by its place above every address.
    std::map<std::uint64_t, std::size_t> index_;
    Entry rest_;
    bool hasRest_ = false;
};
