#pragma once
// The reply path of a commit that read a reply in one pass of its own (ReplyLines::read) and
// built the records with ReplyRecordBuilder::build, such as f03d330, behind the interface that
// native/bench/ReplyPathBenchmark.cpp reads it through, with the straightforward reader of
// that commit under the names the benchmark uses. Used only by scripts/bench-compare.sh.

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <utility>

#include "discovery/FoundAdapterTable.h"
#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/ReplyLines.h"
#include "protocol/ReplyRecordBuilder.h"
#include "support/StraightforwardReply.h"
#include "text/NumberText.h"

// The judgement on arrival did not exist there; this is the commit's one walk for both services.
inline bool holdsServiceAnswer(const std::uint8_t* data, std::size_t size) {
    const std::array<std::string_view, 2> labels = {kHostConfigLabel, kNetworkScanLabel};
    TxtData answers[2];
    findTxtData(data, size, size >= 12 ? 12 : 0, labels.data(), labels.size(), answers);
    return answers[0].found || answers[1].found;
}

class PortableReplyPath {
public:
    PortableReplyPath(std::uint32_t subnet, std::uint32_t broadcast) : subnet_(subnet), broadcast_(broadcast) {}

    bool read(const ByteBuffer& datagram, FoundAdapterTable& table) {
        ReplyLines lines;
        lines.read(datagram.data(), datagram.remaining());
        lines.append("SUBNETADDRESS ", addressToText(subnet_));
        lines.append("BROADCASTADDRESS ", addressToText(broadcast_));
        std::list<std::string> texts;
        ReplyRecordBuilder().build(lines.views(), texts);
        for (std::string& record : texts) table.store(std::move(record));
        return true;
    }

private:
    std::uint32_t subnet_;
    std::uint32_t broadcast_;
};

namespace straightforward {

inline std::list<std::string> replyLines(const ByteBuffer& received) {
    ServiceMessage message(received);
    addServiceLines(message);
    std::list<std::string> lines;
    message.copyResults(lines);
    return lines;
}

inline void buildReplyRecords(std::list<std::string>& lines, std::uint32_t subnet, std::uint32_t broadcast,
                              std::list<std::string>& records) {
    ::buildReplyRecords(lines, subnet, broadcast, records);
}

inline bool matchesFilter(const std::string& record, const std::string& filter) { return ::matchesFilter(record, filter); }

}  // namespace straightforward
