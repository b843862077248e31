#pragma once
// NcfComponent::decodeReply of the plug-in, put together from the portable units it is made of
// (the component itself includes the Windows headers): the message read in place, the two TXT
// service entries asked in the registry's label order, the admitted lines. For the native
// tests, the fuzz target and the benchmark; the Windows tests compare decodeReply itself with
// the straightforward oracle.

#include <string>

#include "framework/ServiceMessage.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/DnsReply.h"
#include "protocol/TxtServiceEntry.h"
#include "text/TextLines.h"

inline void readReplyLines(const ByteBuffer& received, TextLines& lines) {
    static const std::string hostConfig(kHostConfigLabel);
    static const std::string networkScan(kNetworkScanLabel);
    static const std::string udp("_udp");
    static const std::string tcp("_tcp");
    static const std::string local("local");
    TxtServiceEntry hostConfigEntry(hostConfig, udp, local, TxtServiceEntry::LineRule::kNonEmptyUnchanged);
    TxtServiceEntry networkScanEntry(networkScan, tcp, local, TxtServiceEntry::LineRule::kFirstEqualsToBlank);
    ServiceMessage reply(received);
    reply.results().reserve(received.remaining() + 64, 64);
    hostConfigEntry.readAnswers(reply);
    networkScanEntry.readAnswers(reply);
    reply.takeResults(lines);
    lines.keepIf(admitsReplyLine);
}
