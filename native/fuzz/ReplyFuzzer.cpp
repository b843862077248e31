// Fuzz target: arbitrary datagrams through everything that reads a received datagram.
//
// Each input is taken as a discovery reply (the message header, both services' TXT answers
// through either form of the reader, owner names with nested compression pointers among them,
// the lines turned into adapter records as a pass keeps them) and as a configuration reply. Built only by the native clang build, with libFuzzer, AddressSanitizer
// and UBSan; ctest runs a short bounded pass from the seed corpus written from the test
// vectors. A long run, from the native build directory:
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
#include <vector>

#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/NcfPacket.h"

namespace {

const std::size_t kLargestDatagram = 8192;  // the most a receiving socket reads

void readDiscoveryReply(const ByteBuffer& received) {
    ServiceMessage message(received);
    for (const std::string& line :
         hostConfigLines(findTxtStrings(message.datagram(), message.recordsOffset(), "_host-config")))
        message.addResult(line);
    for (const std::string& line :
         networkScanLines(findTxtStrings(message.datagram(), message.recordsOffset(), "_network-scan")))
        message.addResult(line);
    // The body-only form reads the same records with the header out of reach.
    for (const std::string& line : hostConfigLines(findTxtStrings(message.body(), "_host-config")))
        message.addResult(line);
    for (const std::string& line : networkScanLines(findTxtStrings(message.body(), "_network-scan")))
        message.addResult(line);

    std::list<std::string> lines;
    message.copyResults(lines);
    std::list<std::string> records;
    buildReplyRecords(lines, 0x0A010200u, 0x0A0102FFu, records);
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
    }
    if (bytes > kMaxRecordBytesPerReply) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLargestDatagram) return 0;
    // Copied so that every read past the input is a read past its own allocation.
    const std::vector<std::uint8_t> datagram(data, data + size);
    const ByteBuffer received(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    readDiscoveryReply(received);

    std::array<std::uint8_t, 6> mac{};
    std::uint16_t status = 0;
    if (readConfigurationReply(datagram.data(), static_cast<std::uint32_t>(datagram.size()), mac, status) &&
        datagram.size() < 28)
        std::abort();
    return 0;
}
