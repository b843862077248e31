// Fuzz target: arbitrary datagrams through everything that reads a received datagram.
//
// Each input is taken as a discovery reply (the message header, both services' TXT answers
// through either form of the reader, owner names with nested compression pointers among them,
// the second walk after repeated questions, the judgement on arrival, the lines turned into
// adapter records as a pass keeps them) and as a configuration reply.
// The plug-in's reply path (the service entries reading in place as decodeReply asks them, the
// admitted lines, buildAdapterRecords) is compared with the straightforward one
// (tests/support/StraightforwardReply.h) on every input, once over the datagram and once over
// the input taken as text lines; no record may hold a tag that reads
// as the pass's own to a reader that folds case or trims blanks. Built only by the native clang
// build, with libFuzzer, AddressSanitizer and UBSan; ctest runs a short bounded pass from the
// seed corpus written from the test vectors. A long run, from the native build directory:
//
//   mkdir -p fuzz-corpus && native/fuzz/cvnt_reply_fuzzer -max_len=8192 -jobs=4 -workers=4 \
//       fuzz-corpus native/fuzz/seed-corpus
//
// New inputs collect in fuzz-corpus; a crash leaves its input as crash-* in the current folder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/FoundAdapterTable.h"
#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/NcfPacket.h"
#include "protocol/RecordSink.h"
#include "protocol/ReplyLines.h"
#include "protocol/ReplyRecordBuilder.h"
#include "settings/RecordKey.h"
#include "support/PortableReplyPath.h"
#include "support/StraightforwardReply.h"
#include "text/TextLines.h"

namespace {

const std::size_t kLargestDatagram = 8192;  // the most a receiving socket reads

bool isPassTag(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper == "SUBNETADDRESS" || upper == "BROADCASTADDRESS";
}

// Every element of a record before its last `ownTail` ones has a tag that no reader can take
// for the pass's own (ASCII case ignored, blanks trimmed) and that holds no control byte or
// DEL; each element is "<name>value</name>" with no bracket in its value.
void checkTags(const std::string& record, std::size_t ownTail) {
    std::vector<std::string_view> names;
    const std::string_view text(record);
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '<') std::abort();
        const std::size_t open = text.find('>', at);
        if (open == std::string_view::npos) std::abort();
        const std::string_view name = text.substr(at + 1, open - at - 1);
        const std::size_t close = text.find('<', open);
        if (close == std::string_view::npos || text.compare(close, name.size() + 3, "</" + std::string(name) + ">") != 0)
            std::abort();
        names.push_back(name);
        at = close + name.size() + 3;
    }
    if (names.size() < ownTail) std::abort();
    for (std::size_t n = 0; n + ownTail < names.size(); ++n) {
        if (isPassTag(names[n])) std::abort();
        for (const char c : names[n])
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) == 0x7F) std::abort();
    }
}

// Takes the records of a pass and checks that the key each comes with is the record's own
// (makeRecordKey: its first MACUAA and first ADAPTERPORT values).
class CheckedKeys : public RecordSink {
public:
    std::list<std::string> records;

    void take(std::string&& record, std::string_view macuaa, std::string_view port) override {
        if (recordKey(macuaa, port) != makeRecordKey(record)) std::abort();
        records.push_back(std::move(record));
    }
};

void readDiscoveryReply(const ByteBuffer& received) {
    ServiceMessage message(received);
    // The body-only form reads the same records with the header out of reach; its lines are
    // turned into records too, but the pass reads the datagram form alone.
    std::list<std::string> bodyLines;
    for (const std::string& line : straightforward::hostConfigLines(
             straightforward::findTxtStrings(message.body(), std::string(kHostConfigLabel))))
        bodyLines.push_back(line);
    for (const std::string& line : straightforward::networkScanLines(
             straightforward::findTxtStrings(message.body(), std::string(kNetworkScanLabel))))
        bodyLines.push_back(line);
    std::list<std::string> bodyRecords;
    straightforward::buildReplyRecords(bodyLines, 0x0A010200u, 0x0A0102FFu, bodyRecords);

    std::list<std::string> lines = straightforward::replyLines(received);
    std::list<std::string> records;
    straightforward::buildReplyRecords(lines, 0x0A010200u, 0x0A0102FFu, records);
    if (!lines.empty() || records.size() > kMaxRecordsPerReply) std::abort();
    // Whatever the datagram holds, each record is one whole string that ends with the pass's
    // SUBNETADDRESS and BROADCASTADDRESS, their only occurrences.
    const std::string tail = "<SUBNETADDRESS>10.1.2.0</SUBNETADDRESS><BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS>";
    std::size_t bytes = 0;
    for (const std::string& record : records) {
        bytes += record.size();
        if (record.find('\0') != std::string::npos) std::abort();
        if (record.size() < tail.size() || record.compare(record.size() - tail.size(), tail.size(), tail) != 0)
            std::abort();
        if (record.find("<SUBNETADDRESS>") != record.size() - tail.size()) std::abort();
        if (record.find("<BROADCASTADDRESS>") != record.size() - tail.size() + tail.find("<BROADCASTADDRESS>"))
            std::abort();
        checkTags(record, 2);
    }
    if (bytes > kMaxRecordBytesPerReply) std::abort();

    // The search for both services' answers finds what the straightforward walks, one for each
    // service, find (after the questions too), and the judgement on a datagram's arrival says
    // that it holds an answer exactly then: a datagram it refuses would have given no line.
    const straightforward::Answers reference = straightforward::findAnswers(received.data(), received.remaining());
    ServiceAnswers answers;
    const bool holds = findServiceAnswers(received.data(), received.remaining(), answers);
    if (answers.of[0].found != reference.hostConfigFound || answers.of[1].found != reference.networkScanFound)
        std::abort();
    if (holds != (reference.hostConfigFound || reference.networkScanFound) ||
        holdsServiceAnswer(received.data(), received.remaining()) != holds)
        std::abort();
    if (!holds && !straightforward::replyLines(received).empty()) std::abort();

    // The plug-in's path, from the same bytes, must give the same records byte for byte.
    TextLines fast;
    readReplyLines(received, fast);
    fast.append("SUBNETADDRESS 10.1.2.0");
    fast.append("BROADCASTADDRESS 10.1.2.255");
    std::list<std::string> built;
    buildAdapterRecords(fast.views(), built);
    if (built != records) std::abort();

    // And so must the path of a pass, with the search made on arrival and the buffers that one
    // input after the other reuses; each record's key is the one read from the record itself.
    if (holds) {
        static ReplyLines passLines;
        static ReplyRecordBuilder passBuilder;
        readReplyLines(received, &answers, passLines);
        passLines.appendOwn("SUBNETADDRESS", "10.1.2.0");
        passLines.appendOwn("BROADCASTADDRESS", "10.1.2.255");
        CheckedKeys sink;
        buildAdapterRecords(passLines, passBuilder, sink);
        if (sink.records != records) std::abort();
    } else if (!records.empty()) {
        std::abort();
    }
}

// The input as text lines (split at line feeds), admitted ones only: buildAdapterRecords
// against the straightforward builder on lines of any shape, not only those a reply yields.
void buildFromLines(const std::uint8_t* data, std::size_t size) {
    std::list<std::string> lines;
    std::vector<std::string_view> views;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (admitsReplyLine(line)) {
            lines.emplace_back(line);
            views.push_back(line);
        }
        start = end + 1;
    }
    std::list<std::string> reference;
    straightforward::buildAdapterRecords(lines, reference);
    std::list<std::string> kept;
    std::size_t bytes = 0;
    for (std::string& record : reference) {
        if (kept.size() == kMaxRecordsPerReply || record.size() > kMaxRecordBytesPerReply - bytes) break;
        bytes += record.size();
        kept.push_back(std::move(record));
    }
    std::list<std::string> built;
    buildAdapterRecords(views, built);
    if (built != kept) std::abort();
    for (const std::string& record : built) checkTags(record, 0);

    // The same lines scanned as a pass keeps them, through a builder that served the inputs
    // before: the same records, each with the key read from it.
    static ReplyLines passLines;
    static ReplyRecordBuilder passBuilder;
    passLines.clear();
    for (const std::string_view line : views) passLines.text().append(line);
    passLines.admit();
    if (passLines.size() != views.size()) std::abort();
    CheckedKeys sink;
    buildAdapterRecords(passLines, passBuilder, sink);
    if (sink.records != kept) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLargestDatagram) return 0;
    // Copied so that every read past the input is a read past its own allocation.
    const std::vector<std::uint8_t> datagram(data, data + size);
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    readDiscoveryReply(received);
    buildFromLines(datagram.data(), datagram.size());

    std::array<std::uint8_t, 6> mac{};
    std::uint16_t status = 0;
    if (readConfigurationReply(datagram.data(), static_cast<std::uint32_t>(datagram.size()), mac, status) &&
        datagram.size() < 28)
        std::abort();
    return 0;
}
