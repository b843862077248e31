#include "discovery/NcfDiscoveryResponseVisitor.h"

#include "net/ByteBuffer.h"
#include "protocol/ReplyLines.h"
#include "protocol/ReplyRecordBuilder.h"
#include "text/NumberText.h"

NcfDiscoveryResponseVisitor::NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet, std::uint32_t broadcast)
    : subnet_(subnet), broadcast_(broadcast) {
    setName("NcfDiscoveryResponseVisitor");
    setData(datagram);
}

NcfDiscoveryResponseVisitor::~NcfDiscoveryResponseVisitor() = default;

// The reply is read in place and its records built in one pass each (ReplyLines,
// ReplyRecordBuilder): the same records as the component's decodeReply followed by
// buildReplyRecords, without copying the datagram, its lines or its records on the way.
void NcfDiscoveryResponseVisitor::visitNcf(Component* component, Component* link0) {
    ReplyLines lines;
    if (ByteBuffer* datagram = getData()) lines.read(datagram->data(), datagram->remaining());
    setData(nullptr);
    lines.append("SUBNETADDRESS ", addressToText(subnet_));
    lines.append("BROADCASTADDRESS ", addressToText(broadcast_));
    ReplyRecordBuilder().build(lines.views(), texts());
    visit1(component, link0);
}
