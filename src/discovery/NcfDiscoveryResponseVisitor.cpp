#include "discovery/NcfDiscoveryResponseVisitor.h"

#include "discovery/RecordFilter.h"
#include "discovery/SenderAdapterLimit.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/NcfComponent.h"
#include "text/NumberText.h"
#include "text/TextLines.h"

NcfDiscoveryResponseVisitor::NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet, std::uint32_t broadcast,
                                                         std::uint32_t sender, SenderAdapterLimit* limit)
    : subnet_(subnet), broadcast_(broadcast), sender_(sender), limit_(limit) {
    setName("NcfDiscoveryResponseVisitor");
    setData(datagram);
}

NcfDiscoveryResponseVisitor::~NcfDiscoveryResponseVisitor() = default;

// The datagram is read in place and its lines kept in one block (TextLines), so the records
// are built without copying the datagram, its lines or its records on the way.
void NcfDiscoveryResponseVisitor::visitNcf(Component* component, Component* link0) {
    TextLines lines;
    if (ByteBuffer* datagram = getData()) static_cast<NcfComponent*>(component)->decodeReply(*datagram, lines);
    setData(nullptr);
    lines.append({"SUBNETADDRESS ", addressToText(subnet_)});
    lines.append({"BROADCASTADDRESS ", addressToText(broadcast_)});
    buildAdapterRecords(lines.views(), texts());
    if (limit_ != nullptr) {
        // The adapter of a record is its MACUAA value as the record's key reads it.
        texts().remove_if([this](const std::string& record) {
            return !limit_->admits(sender_, fixedTagValue(record, "<MACUAA>", "</MACUAA>"));
        });
    }
    visit1(component, link0);
}
