// Cost of the reply path, natively: judging a datagram as it arrives, reading a discovery reply,
// building its records and storing them, and enumerating the stored records. Most figures have a
// "Reference" twin that runs the straightforward path of tests/support (the message reader with
// its copies, its buildAdapterRecords, its matchesFilter reading the filter per record) on the
// same input, so one run shows both. Heap allocations are counted by replacing the global
// operator new. Run through scripts/bench.sh; scripts/bench-compare.sh runs the same rows
// against the reply path of an earlier commit, interleaved, on one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/FoundAdapterTable.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/SubnetTable.h"
#include "net/ByteBuffer.h"
#include "protocol/DnsReply.h"
#include "support/PortableReplyPath.h"
#include "support/StraightforwardReply.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"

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

// A reply of one "_host-config" TXT answer holding `strings`.
Bytes hostConfigReply(const std::vector<std::string>& strings) {
    Bytes out(12, 0);
    putName(out, {"ps1", "_host-config", "_udp", "local"});
    putRecord(out, 16, txtData(strings));
    return out;
}

constexpr std::size_t kLargestReply = 8192;
// What a reply of one "_host-config" answer spends besides its strings: header, owner, fields.
constexpr std::size_t kOneAnswerFixed = 12 + 29 + 10;

// Shape A, the worst reply of at most 8 KB for the common part's copies: 254 one-character
// ports, then as many common keys as fit.
Bytes worstReply() {
    std::vector<std::string> strings;
    std::size_t size = kOneAnswerFixed + 1;
    for (int port = 1; port < 256; ++port) {
        if (port == ' ') continue;
        strings.push_back("P " + std::string(1, static_cast<char>(port)) + " v");
        size += strings.back().size() + 1;
    }
    for (int key = 0;; ++key) {
        std::string line = "K" + std::to_string(key) + " v";
        if (size + line.size() + 1 > kLargestReply) break;
        size += line.size() + 1;
        strings.push_back(line);
    }
    return hostConfigReply(strings);
}

// Shape B, the most settings of one name: one port's one key set again in every line that fits
// (each also setting ADAPTERPORT again), so that all but the last two of them are dropped.
Bytes repeatedKeyReply() {
    std::vector<std::string> strings;
    for (std::size_t size = kOneAnswerFixed + 1; size + 6 <= kLargestReply; size += 6) strings.push_back("K 1 v");
    return hostConfigReply(strings);
}

// Shape C, the most port keys: as many keys as fit, spread over 254 one-character ports, so that
// every port's record has several keys of its own (the first 64 ports are kept).
Bytes portKeysReply() {
    std::vector<std::string> strings;
    std::vector<char> ports;
    for (int port = 1; port < 256; ++port)
        if (port != ' ') ports.push_back(static_cast<char>(port));
    std::size_t size = kOneAnswerFixed + 1;
    for (std::size_t line = 0;; ++line) {
        const std::string port(1, ports[line % ports.size()]);
        std::string text = "K" + std::to_string(line / ports.size()) + " " + port + " v";
        if (size + text.size() + 1 > kLargestReply) break;
        size += text.size() + 1;
        strings.push_back(text);
    }
    return hostConfigReply(strings);
}

// The question walk's worst: a reply that repeats as many questions as 8 KB hold before its
// answer, the first a name of 244 characters, every other one a pointer to it (each read to its
// whole length), then an answer of one port: the first walk finds nothing, the second reads
// every question and then the answer.
Bytes repeatedQuestionsReply() {
    Bytes out(12, 0);
    putName(out, {std::string(63, 'a'), std::string(63, 'b'), std::string(63, 'c'), std::string(55, 'd')});
    const Bytes questionEnd = {0x00, 0x21, 0x00, 0x01};
    out.insert(out.end(), questionEnd.begin(), questionEnd.end());
    std::size_t questions = 1;
    Bytes answer;
    putName(answer, {"ps1", "_host-config", "_udp", "local"});
    putRecord(answer, 16, txtData({"MACUAA " + wireDigits(7), "P 1 v"}));
    while (out.size() + 6 + answer.size() <= kLargestReply) {
        out.push_back(0xC0);
        out.push_back(12);
        out.insert(out.end(), questionEnd.begin(), questionEnd.end());
        ++questions;
    }
    out[4] = static_cast<std::uint8_t>(questions >> 8);
    out[5] = static_cast<std::uint8_t>(questions);
    out.insert(out.end(), answer.begin(), answer.end());
    return out;
}

// The typical reply with the two questions of the query repeated before it (RFC 6762, 6.7).
Bytes typicalReplyRepeatingTheQuestions(std::uint32_t adapter) {
    const Bytes plain = typicalReply(adapter);
    Bytes out(plain.begin(), plain.begin() + 12);
    out[5] = 2;
    const Bytes questionEnd = {0x00, 0x21, 0x00, 0x01};
    putName(out, {"_host-config", "_udp", "local"});
    out.insert(out.end(), questionEnd.begin(), questionEnd.end());
    putName(out, {"_network-scan", "_tcp", "local"});
    out.insert(out.end(), questionEnd.begin(), questionEnd.end());
    // The plain reply's pointers (to offsets 12 and 34 of its records) move with the questions.
    const std::size_t shift = out.size() - 12;
    Bytes records(plain.begin() + 12, plain.end());
    for (std::size_t at = 0; at + 1 < records.size(); ++at) {
        if (records[at] == 0xC0 && (records[at + 1] == 12 || records[at + 1] == 34)) {
            records[at + 1] = static_cast<std::uint8_t>(records[at + 1] + shift);
            ++at;
        }
    }
    out.insert(out.end(), records.begin(), records.end());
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

void fillTable(FoundAdapterTable& table, std::size_t records) {
    PortableReplyPath path(kSubnet, kBroadcast);
    for (std::uint32_t adapter = 1; table.size() < records; ++adapter) {
        const Bytes datagram = typicalReply(adapter);
        path.read(ByteBuffer(datagram.data(), static_cast<std::uint32_t>(datagram.size())), table);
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
    // One pass's path, its buffers kept from reply to reply.
    PortableReplyPath path(kSubnet, kBroadcast);
    const std::size_t before = theAllocations;
    for (auto _ : state) {
        if (Linear) {
            path.read(received, table);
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
    PortableReplyPath path(kSubnet, kBroadcast);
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
        path.read(received[next++], table);
        allocations += theAllocations - before;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NewAdaptersReply);

// The judgement of a datagram as it arrives (holdsServiceAnswer): a typical reply, the same
// repeating the query's questions, and the one-byte datagram of a flood.
void BM_ArrivalJudgement(benchmark::State& state) {
    Bytes datagram;
    if (state.range(0) == 0) datagram = typicalReply(1);
    if (state.range(0) == 1) datagram = typicalReplyRepeatingTheQuestions(1);
    if (state.range(0) == 2) datagram = Bytes{0x00};
    bool holds = false;
    for (auto _ : state) {
        holds = holdsServiceAnswer(datagram.data(), datagram.size());
        benchmark::DoNotOptimize(holds);
    }
    state.counters["holds"] = holds ? 1 : 0;
    state.counters["datagram_bytes"] = static_cast<double>(datagram.size());
}
BENCHMARK(BM_ArrivalJudgement)->Arg(0)->Arg(1)->Arg(2);

// What the bytes of a typical reply cost to look at at all: a plain loop over every byte, and
// memchr for a byte it does not hold. The reply path's figures are best read against these.
void BM_PlainByteLoop(benchmark::State& state) {
    const Bytes datagram = typicalReply(1);
    for (auto _ : state) {
        unsigned sum = 0;
        for (const std::uint8_t byte : datagram) {
            sum += byte;
            benchmark::DoNotOptimize(sum);
        }
    }
}
BENCHMARK(BM_PlainByteLoop);

void BM_Memchr(benchmark::State& state) {
    const Bytes datagram = typicalReply(1);
    for (auto _ : state) {
        const void* found = std::memchr(datagram.data(), 0xF7, datagram.size());
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Memchr);

enum class Shape { kPorts, kRepeatedKey, kPortKeys, kRepeatedQuestions, kTypicalRepeatingTheQuestions };

Bytes replyOfShape(Shape shape) {
    switch (shape) {
        case Shape::kPorts: return worstReply();
        case Shape::kRepeatedKey: return repeatedKeyReply();
        case Shape::kPortKeys: return portKeysReply();
        case Shape::kRepeatedQuestions: return repeatedQuestionsReply();
        case Shape::kTypicalRepeatingTheQuestions: return typicalReplyRepeatingTheQuestions(1);
    }
    return {};
}

// One reply of the shape into an empty table per iteration, through a pass's path whose buffers
// the earlier iterations left.
template <Shape Kind, bool Linear>
void shapeIntoTable(benchmark::State& state) {
    const Bytes datagram = replyOfShape(Kind);
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    PortableReplyPath path(kSubnet, kBroadcast);
    std::size_t stored = 0;
    std::size_t records = 0;
    for (auto _ : state) {
        FoundAdapterTable table;
        if (Linear) {
            path.read(received, table);
        } else {
            referenceReply(datagram, table);
        }
        state.PauseTiming();
        std::list<std::string> all;
        table.enumerate(all, "");
        stored = 0;
        for (const std::string& record : all) stored += record.size();
        records = all.size();
        state.ResumeTiming();
    }
    state.counters["datagram_bytes"] = static_cast<double>(datagram.size());
    state.counters["stored_bytes"] = static_cast<double>(stored);
    state.counters["records"] = static_cast<double>(records);
}
void BM_WorstReply(benchmark::State& state) { shapeIntoTable<Shape::kPorts, true>(state); }
void BM_WorstReply_Reference(benchmark::State& state) { shapeIntoTable<Shape::kPorts, false>(state); }
void BM_RepeatedKeyReply(benchmark::State& state) { shapeIntoTable<Shape::kRepeatedKey, true>(state); }
void BM_PortKeysReply(benchmark::State& state) { shapeIntoTable<Shape::kPortKeys, true>(state); }
void BM_PortKeysReply_Reference(benchmark::State& state) { shapeIntoTable<Shape::kPortKeys, false>(state); }
void BM_RepeatedQuestionsReply(benchmark::State& state) { shapeIntoTable<Shape::kRepeatedQuestions, true>(state); }
void BM_RepeatedQuestionsReply_Reference(benchmark::State& state) {
    shapeIntoTable<Shape::kRepeatedQuestions, false>(state);
}
void BM_TypicalReplyRepeatingTheQuestions(benchmark::State& state) {
    shapeIntoTable<Shape::kTypicalRepeatingTheQuestions, true>(state);
}
BENCHMARK(BM_WorstReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorstReply_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepeatedKeyReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PortKeysReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PortKeysReply_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepeatedQuestionsReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepeatedQuestionsReply_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalReplyRepeatingTheQuestions)->Unit(benchmark::kMicrosecond);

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
    PortableReplyPath path(kSubnet, kBroadcast);
    std::size_t stored = 0;
    for (auto _ : state) {
        FoundAdapterTable table;
        path.read(received, table);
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
