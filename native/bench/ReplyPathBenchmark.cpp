// Cost of the reply path, natively: reading a discovery reply, building its records and storing
// them, and enumerating the stored records. Each figure has a "Reference" twin that runs the
// straightforward path of tests/support (the message reader with its copies, its
// buildAdapterRecords, its matchesFilter reading the filter per record) on the same input, so
// one run shows both. Heap allocations are counted by
// replacing the global operator new. Run through scripts/bench.sh.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/FoundAdapterTable.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/SubnetTable.h"
#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "support/PortableReplyPath.h"
#include "support/StraightforwardReply.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"
#include "text/TextLines.h"

namespace {
std::size_t theAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++theAllocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSubnet = 0x0A010200u;
constexpr std::uint32_t kBroadcast = 0x0A0102FFu;

void putName(Bytes& out, const std::vector<std::string>& labels) {
    for (const std::string& label : labels) {
        out.push_back(static_cast<std::uint8_t>(label.size()));
        out.insert(out.end(), label.begin(), label.end());
    }
    out.push_back(0);
}

void putRecord(Bytes& out, std::uint16_t type, const Bytes& data) {
    const Bytes fixed = {static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type), 0, 1, 0, 0, 0, 120,
                         static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())};
    out.insert(out.end(), fixed.begin(), fixed.end());
    out.insert(out.end(), data.begin(), data.end());
}

Bytes txtData(const std::vector<std::string>& strings) {
    Bytes data;
    for (const std::string& text : strings) {
        data.push_back(static_cast<std::uint8_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
    }
    return data;
}

// The wire form of a MACUAA value, as the adapter's MACUAA line carries it.
std::string wireDigits(std::uint32_t adapter) {
    const std::string mac = "0004" + hexText(std::vector<std::uint8_t>{static_cast<std::uint8_t>(adapter >> 24),
                                                                       static_cast<std::uint8_t>(adapter >> 16),
                                                                       static_cast<std::uint8_t>(adapter >> 8),
                                                                       static_cast<std::uint8_t>(adapter)}
                                                      .data(),
                                                  4, 0);
    std::string wire;
    for (std::size_t i = 0; i < 12; i += 2) {
        unsigned byte = static_cast<unsigned>(std::strtoul(mac.substr(i, 2).c_str(), nullptr, 16));
        unsigned reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (byte & (1u << bit)) reversed |= 0x80u >> bit;
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", reversed);
        wire += digits;
    }
    return wire;
}

// A typical reply: an SRV and the TXT of "_host-config" (11 lines, two ports), the TXT of
// "_network-scan" (4 lines) whose owner ends in a pointer, and an A record: 15 lines.
Bytes typicalReply(std::uint32_t adapter) {
    Bytes out(12, 0);
    out[2] = 0x84;
    out[7] = 4;
    putName(out, {"ps1", "_host-config", "_udp", "local"});
    putRecord(out, 33, {0, 0, 0, 0, 0x25, 0x6c, 3, 'p', 's', '1', 0xC0, 34});
    out.push_back(0xC0);
    out.push_back(12);
    putRecord(out, 16, txtData({"MACUAA " + wireDigits(adapter), "IPADDRESS 10.1.2.3", "IPNETMASK 255.255.255.0",
                                "IPGATEWAY 10.1.2.254", "MODEL \"Net Adapter 3\"", "FIRMWARE 5.12",
                                "PORTNAME 1 LPT1", "PORTSTATUS 1 \"Ready to print\"", "PORTNAME 2 LPT2",
                                "PORTSTATUS 2 \"Paper out\"", "NAME 1 Front desk"}));
    putName(out, {"ps1", "_network-scan", "_tcp"});
    out.back() = 0xC0;  // the zero byte becomes a pointer to "local" of the first owner
    out.push_back(34);
    putRecord(out, 16, txtData({"SERIAL=NA3-0001", "URL=http://10.1.2.3/?page=status", "LOCATION=Room 12",
                                "CONTACT=desk"}));
    out.push_back(0xC0);
    out.push_back(12);
    putRecord(out, 1, {10, 1, 2, 3});
    return out;
}

// The worst reply of at most 8 KB: 254 one-character ports, then as many common keys as fit.
Bytes worstReply() {
    std::vector<std::string> strings;
    std::size_t size = 12 + 27 + 10 + 3;  // header, owner, record fields, slack
    for (int port = 1; port < 256; ++port) {
        if (port == ' ') continue;
        strings.push_back("P " + std::string(1, static_cast<char>(port)) + " v");
        size += strings.back().size() + 1;
    }
    for (int key = 0;; ++key) {
        std::string line = "K" + std::to_string(key) + " v";
        if (size + line.size() + 1 > 8192) break;
        size += line.size() + 1;
        strings.push_back(line);
    }
    Bytes out(12, 0);
    putName(out, {"ps1", "_host-config", "_udp", "local"});
    putRecord(out, 16, txtData(strings));
    return out;
}

// The straightforward path: the message reader, the service lines, buildReplyRecords, the
// engine's copy of the record list and the table's copy of each record.
void referenceReply(const Bytes& datagram, FoundAdapterTable& table) {
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    std::list<std::string> lines = straightforward::replyLines(received);
    std::list<std::string> texts;
    straightforward::buildReplyRecords(lines, kSubnet, kBroadcast, texts);
    const std::list<std::string> records = texts;
    for (const std::string& record : records) table.store(record);
}

// The plug-in's path as the discovery response visitor and the engine run it: decodeReply (of
// its portable parts), the pass's two lines, buildAdapterRecords.
void linearReply(const ByteBuffer& received, FoundAdapterTable& table) {
    TextLines lines;
    readReplyLines(received, lines);
    lines.append({"SUBNETADDRESS ", addressToText(kSubnet)});
    lines.append({"BROADCASTADDRESS ", addressToText(kBroadcast)});
    std::list<std::string> texts;
    buildAdapterRecords(lines.views(), texts);
    for (std::string& record : texts) table.store(std::move(record));
}

void fillTable(FoundAdapterTable& table, std::size_t records) {
    for (std::uint32_t adapter = 1; table.size() < records; ++adapter) {
        const Bytes datagram = typicalReply(adapter);
        linearReply(ByteBuffer(datagram.data(), static_cast<std::uint32_t>(datagram.size())), table);
    }
}

void reportAllocations(benchmark::State& state, std::size_t before) {
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(theAllocations - before), benchmark::Counter::kAvgIterations);
}

template <bool Linear>
void typicalReplyIntoTable(benchmark::State& state) {
    FoundAdapterTable table;
    fillTable(table, static_cast<std::size_t>(state.range(0)));
    const Bytes datagram = typicalReply(0);
    // The datagram as the agent queues it: one buffer per reply, read in place.
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    const std::size_t before = theAllocations;
    for (auto _ : state) {
        if (Linear) {
            linearReply(received, table);
        } else {
            referenceReply(datagram, table);
        }
    }
    reportAllocations(state, before);
    state.counters["table"] = static_cast<double>(table.size());
}
void BM_TypicalReply(benchmark::State& state) { typicalReplyIntoTable<true>(state); }
void BM_TypicalReply_Reference(benchmark::State& state) { typicalReplyIntoTable<false>(state); }
BENCHMARK(BM_TypicalReply)->Arg(1)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_TypicalReply_Reference)->Arg(1)->Arg(1000)->Arg(10000)->Arg(100000);

// The normal case of a pass: replies of adapters that the table does not hold yet, stored into
// a table that the run emptied at its start. Every iteration stores another adapter's two
// records; after kAdapters of them the table is emptied again, outside the timing.
void BM_NewAdaptersReply(benchmark::State& state) {
    constexpr std::uint32_t kAdapters = 4096;
    std::vector<Bytes> datagrams;
    for (std::uint32_t adapter = 1; adapter <= kAdapters; ++adapter) datagrams.push_back(typicalReply(adapter));
    std::vector<ByteBuffer> received;
    received.reserve(datagrams.size());
    for (const Bytes& datagram : datagrams) received.emplace_back(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    FoundAdapterTable table;
    std::size_t next = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (next == received.size()) {
            state.PauseTiming();
            table.clear();
            next = 0;
            state.ResumeTiming();
        }
        const std::size_t before = theAllocations;
        linearReply(received[next++], table);
        allocations += theAllocations - before;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NewAdaptersReply);

template <bool Linear>
void worstReplyIntoTable(benchmark::State& state) {
    const Bytes datagram = worstReply();
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    std::size_t stored = 0;
    for (auto _ : state) {
        FoundAdapterTable table;
        if (Linear) {
            linearReply(received, table);
        } else {
            referenceReply(datagram, table);
        }
        std::list<std::string> records;
        state.PauseTiming();
        table.enumerate(records, "");
        stored = 0;
        for (const std::string& record : records) stored += record.size();
        state.ResumeTiming();
    }
    state.counters["datagram_bytes"] = static_cast<double>(datagram.size());
    state.counters["stored_bytes"] = static_cast<double>(stored);
}
void BM_WorstReply(benchmark::State& state) { worstReplyIntoTable<true>(state); }
void BM_WorstReply_Reference(benchmark::State& state) { worstReplyIntoTable<false>(state); }
BENCHMARK(BM_WorstReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorstReply_Reference)->Unit(benchmark::kMicrosecond);

// Keys aimed at a hash index of the record builder. The builder once indexed elements with an
// unseeded 64-bit FNV-1a, folded, over a power-of-two table of at least 4 slots per line; keys
// that share one home slot there turn every insertion into a walk over all earlier ones. They
// are found here by brute force over four-character keys, for the table of the reply below.
std::size_t foldedFnv1a(std::string_view name) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

std::size_t indexSlots(std::size_t lineCount) {
    std::size_t slots = 16;
    while (slots < 4 * lineCount) slots *= 2;
    return slots;
}

const char kKeyAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// `count` four-character keys in alphabet order, each kept when `keep` says so.
template <class Keep>
std::vector<std::string> fourCharacterKeys(std::size_t count, Keep keep) {
    std::vector<std::string> keys;
    const std::size_t letters = sizeof kKeyAlphabet - 1;
    std::string key(4, ' ');
    for (std::size_t n = 0; n < letters * letters * letters * letters && keys.size() < count; ++n) {
        std::size_t rest = n;
        for (int at = 3; at >= 0; --at, rest /= letters) key[static_cast<std::size_t>(at)] = kKeyAlphabet[rest % letters];
        if (keep(key)) keys.push_back(key);
    }
    return keys;
}

enum class KeyKind { kColliding, kOrdinary, kSharedPrefix };

// An 8 KB reply of one port line and as many common keys as fit: four-character keys that all
// share one home slot (colliding) or the first ones in alphabet order (ordinary), or those
// ordinary ones behind one eight-character prefix, so that no two keys differ in their first
// eight bytes (what the builder's sort compares first).
Bytes keyReply(KeyKind kind) {
    const std::string prefix = kind == KeyKind::kSharedPrefix ? "SAMEHEAD" : "";
    const std::size_t fixed = 12 + 29 + 10 + 6;  // header, owner, record fields, "P 1 v"
    const std::size_t keyCount = (8192 - fixed) / (7 + prefix.size());
    const std::size_t mask = indexSlots(keyCount + 3) - 1;  // the port line and the pass's two
    const std::size_t home = foldedFnv1a("0000") & mask;
    const std::vector<std::string> keys = fourCharacterKeys(keyCount, [&](const std::string& key) {
        return kind != KeyKind::kColliding || (foldedFnv1a(key) & mask) == home;
    });
    std::vector<std::string> strings = {"P 1 v"};
    for (const std::string& key : keys) strings.push_back(prefix + key + " v");
    Bytes out(12, 0);
    putName(out, {"ps1", "_host-config", "_udp", "local"});
    putRecord(out, 16, txtData(strings));
    return out;
}

template <KeyKind Kind>
void keyReplyIntoTable(benchmark::State& state) {
    const Bytes datagram = keyReply(Kind);
    if (datagram.size() + 16 <= 8192) state.SkipWithError("too few keys for a reply of 8 KB");
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    std::size_t stored = 0;
    for (auto _ : state) {
        FoundAdapterTable table;
        linearReply(received, table);
        stored = table.size();
    }
    state.counters["datagram_bytes"] = static_cast<double>(datagram.size());
    state.counters["records"] = static_cast<double>(stored);
}
void BM_CollidingKeysReply(benchmark::State& state) { keyReplyIntoTable<KeyKind::kColliding>(state); }
void BM_OrdinaryKeysReply(benchmark::State& state) { keyReplyIntoTable<KeyKind::kOrdinary>(state); }
void BM_SharedPrefixKeysReply(benchmark::State& state) { keyReplyIntoTable<KeyKind::kSharedPrefix>(state); }
BENCHMARK(BM_CollidingKeysReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrdinaryKeysReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharedPrefixKeysReply)->Unit(benchmark::kMicrosecond);

// A MACUAA filter matching one adapter (two ports), or the empty filter. "Copies" is the list
// form of FoundAdapterTable::enumerate; the other form hands out the stored records.
enum class EnumerateForm { kInPlace, kCopies, kReference };

template <EnumerateForm Form, bool ByMacuaa>
void enumerateTable(benchmark::State& state) {
    FoundAdapterTable table;
    fillTable(table, static_cast<std::size_t>(state.range(0)));
    std::string macuaa;
    std::list<std::string> all;
    table.enumerate(all, "");
    getTagValue(all.back(), "MACUAA", macuaa);
    const std::string filter = ByMacuaa ? makeElement("MACUAA", macuaa) : std::string();
    std::size_t found = 0;
    for (auto _ : state) {
        if (Form == EnumerateForm::kInPlace) {
            std::vector<const std::string*> records;
            table.enumerate(records, filter);
            found = records.size();
            benchmark::DoNotOptimize(records);
        } else {
            std::list<std::string> records;
            if (Form == EnumerateForm::kCopies) {
                table.enumerate(records, filter);
            } else {
                for (const std::string& record : all)
                    if (straightforward::matchesFilter(record, filter)) records.push_back(record);
            }
            found = records.size();
            benchmark::DoNotOptimize(records);
        }
    }
    state.counters["found"] = static_cast<double>(found);
}
void BM_EnumerateMacuaa(benchmark::State& state) { enumerateTable<EnumerateForm::kInPlace, true>(state); }
void BM_EnumerateMacuaa_Copies(benchmark::State& state) { enumerateTable<EnumerateForm::kCopies, true>(state); }
void BM_EnumerateMacuaa_Reference(benchmark::State& state) { enumerateTable<EnumerateForm::kReference, true>(state); }
void BM_EnumerateAll(benchmark::State& state) { enumerateTable<EnumerateForm::kInPlace, false>(state); }
void BM_EnumerateAll_Copies(benchmark::State& state) { enumerateTable<EnumerateForm::kCopies, false>(state); }
void BM_EnumerateAll_Reference(benchmark::State& state) { enumerateTable<EnumerateForm::kReference, false>(state); }
BENCHMARK(BM_EnumerateMacuaa)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerateMacuaa_Copies)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerateMacuaa_Reference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerateAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerateAll_Copies)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumerateAll_Reference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A typical record against a filter of n elements that it meets: conditions with an empty
// value on tags the record does not have, then its MODEL.
template <bool Linear>
void longFilter(benchmark::State& state) {
    FoundAdapterTable table;
    fillTable(table, 1);
    std::list<std::string> stored;
    table.enumerate(stored, "");
    const std::string record = stored.front();
    std::string filter;
    for (int i = 0; i < state.range(0); ++i) filter += makeElement("T" + std::to_string(i), "");
    filter += makeElement("MODEL", "Net Adapter 3");
    FoundAdapterTable one;
    one.store(record);
    for (auto _ : state) {
        std::list<std::string> records;
        if (Linear) {
            one.enumerate(records, filter);
        } else if (straightforward::matchesFilter(record, filter)) {
            records.push_back(record);
        }
        if (records.size() != 1) state.SkipWithError("the record does not meet the filter");
    }
}
void BM_LongFilter(benchmark::State& state) { longFilter<true>(state); }
void BM_LongFilter_Reference(benchmark::State& state) { longFilter<false>(state); }
BENCHMARK(BM_LongFilter)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongFilter_Reference)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RemoteSubnets(benchmark::State& state) {
    std::string value;
    for (int i = 0; i < state.range(0); ++i)
        value += addressToText(0x0A000000u + (static_cast<std::uint32_t>(i) << 8)) + ":255.255.255.0;";
    for (auto _ : state) {
        SubnetTable table;
        addRemoteSubnets(table, value, false);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_RemoteSubnets)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
