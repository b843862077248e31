#include "discovery/NcfDiscoveryResponseVisitor.h"

#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/NcfComponent.h"

NcfDiscoveryResponseVisitor::NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet, std::uint32_t broadcast)
    : subnet_(subnet), broadcast_(broadcast) {
    setName("NcfDiscoveryResponseVisitor");
    setData(datagram);
}

NcfDiscoveryResponseVisitor::~NcfDiscoveryResponseVisitor() = default;

void NcfDiscoveryResponseVisitor::visitNcf(Component* component, Component* link0) {
    NcfComponent* protocol = static_cast<NcfComponent*>(component);
    if (ByteBuffer* datagram = getData()) protocol->decodeReply(*datagram, lines_);
    setData(nullptr);
    buildReplyRecords(lines_, subnet_, broadcast_, texts());
    lines_.clear();
    visit1(component, link0);
}
