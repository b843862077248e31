#pragma once
// The reply path of a commit whose service entries walk a reply once each (findTxtData), behind
// the interface that native/bench/ReplyPathBenchmark.cpp reads it through. Used only by
// scripts/bench-compare.sh, which puts it in place of tests/support/PortableReplyPath.h in a
// worktree of that commit; it includes the commit's own header under another name.

#include <cstdint>
#include <list>
#include <string>
#include <utility>

#include "discovery/FoundAdapterTable.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/ReplyCursor.h"
#include "support/CommitReplyPath.h"
#include "text/NumberText.h"
#include "text/TextLines.h"

// The judgement on arrival in its first version: the commit's walk, once for each service.
inline bool holdsServiceAnswer(const std::uint8_t* data, std::size_t size) {
    const std::size_t records = size >= 12 ? 12 : 0;
    ReplyCursor found(nullptr, 0);
    return findTxtData(ReplyCursor(data, size), 0, records, kHostConfigLabel, found) ||
           findTxtData(ReplyCursor(data, size), 0, records, kNetworkScanLabel, found);
}

// What NcfDiscoveryResponseVisitor and DiscoveryEngine::accept did with each datagram there.
class PortableReplyPath {
public:
    PortableReplyPath(std::uint32_t subnet, std::uint32_t broadcast) : subnet_(subnet), broadcast_(broadcast) {}

    bool read(const ByteBuffer& datagram, FoundAdapterTable& table) {
        TextLines lines;
        readReplyLines(datagram, lines);
        lines.append({"SUBNETADDRESS ", addressToText(subnet_)});
        lines.append({"BROADCASTADDRESS ", addressToText(broadcast_)});
        std::list<std::string> texts;
        buildAdapterRecords(lines.views(), texts);
        for (std::string& record : texts) table.store(std::move(record));
        return true;
    }

private:
    std::uint32_t subnet_;
    std::uint32_t broadcast_;
};
