#pragma once
// NcfComponent::decodeReply of the plug-in, put together from the portable units it is made of
// (the component itself includes the Windows headers): the message read in place into the
// caller's lines, the two TXT service entries asked in the registry's label order, the admitted
// lines. And the whole path of one reply of a pass as the DLL runs it, for the native tests, the
// fuzz target and the benchmark; the Windows tests compare decodeReply itself with the
// straightforward oracle.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discovery/FoundAdapterTable.h"
#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/RecordSink.h"
#include "protocol/ReplyLines.h"
#include "protocol/ReplyRecordBuilder.h"
#include "protocol/TxtServiceEntry.h"
#include "settings/RecordKey.h"
#include "text/NumberText.h"
#include "text/TextLines.h"

// decodeReply's steps: `found` is the search made on the datagram's arrival, or null.
inline void readReplyLines(const ByteBuffer& received, const ServiceAnswers* found, ReplyLines& lines) {
    static const std::string hostConfig(kHostConfigLabel);
    static const std::string networkScan(kNetworkScanLabel);
    static const std::string udp("_udp");
    static const std::string tcp("_tcp");
    static const std::string local("local");
    static TxtServiceEntry hostConfigEntry(hostConfig, udp, local, TxtServiceEntry::LineRule::kNonEmptyUnchanged);
    static TxtServiceEntry networkScanEntry(networkScan, tcp, local, TxtServiceEntry::LineRule::kFirstEqualsToBlank);
    lines.clear();
    ServiceMessage reply(received, lines.text());
    if (found != nullptr) TxtServiceEntry::recordAnswers(*found, reply);
    lines.text().reserve(received.remaining() + 64, 64);
    hostConfigEntry.readAnswers(reply);
    networkScanEntry.readAnswers(reply);
    lines.admit();
}

inline void readReplyLines(const ByteBuffer& received, TextLines& lines) {
    ReplyLines reply;
    readReplyLines(received, nullptr, reply);
    lines = std::move(reply.text());
}

// One pass's replies as the DLL reads them, each into the found-adapter table: the judgement on
// its arrival (the search for the services' answers, which the reading then reuses), decodeReply,
// the pass's two lines, buildAdapterRecords with the buffers the pass keeps, each record stored
// under the key the builder knows.
class PortableReplyPath {
public:
    PortableReplyPath(std::uint32_t subnet, std::uint32_t broadcast) : subnet_(subnet), broadcast_(broadcast) {}

    // False when the judgement on arrival refuses the datagram (nothing is read of it then).
    bool read(const ByteBuffer& datagram, FoundAdapterTable& table) {
        ServiceAnswers found;
        if (!findServiceAnswers(datagram.data(), datagram.remaining(), found)) return false;
        readReplyLines(datagram, &found, lines_);
        lines_.appendOwn("SUBNETADDRESS", addressToText(subnet_));
        lines_.appendOwn("BROADCASTADDRESS", addressToText(broadcast_));
        std::list<std::string> records;
        std::vector<std::string> keys;
        keys.reserve(4);
        Keyed sink(records, keys);
        buildAdapterRecords(lines_, builder_, sink);
        std::size_t at = 0;
        for (std::string& record : records) table.store(std::move(keys[at++]), std::move(record));
        return true;
    }

private:
    class Keyed : public RecordSink {
    public:
        Keyed(std::list<std::string>& records, std::vector<std::string>& keys) : records_(records), keys_(keys) {}
        void take(std::string&& record, std::string_view macuaa, std::string_view port) override {
            records_.push_back(std::move(record));
            keys_.push_back(recordKey(macuaa, port));
        }

    private:
        std::list<std::string>& records_;
        std::vector<std::string>& keys_;
    };

    std::uint32_t subnet_;
    std::uint32_t broadcast_;
    ReplyLines lines_;
    ReplyRecordBuilder builder_;
};
