#include "protocol/NcfComponent.h"

#include <windows.h>

#include <array>

#include "framework/ComponentLifecycle.h"
#include "framework/PluginVisitor.h"
#include "framework/ServiceMessage.h"
#include "framework/ServiceRegistry.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/NcfPacket.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"
#include "text/TextLines.h"

namespace {

constexpr std::uint32_t kReplyWait = 4000;  // milliseconds
// The adapter's status words and what a command returns for them.
constexpr std::uint16_t kStatusSuccess = 0;
constexpr std::uint16_t kStatusRefused = 1;
constexpr std::uint32_t kRefused = ERROR_PASSWORD_RESTRICTION;  // 1325
constexpr std::uint32_t kFailed = ERROR_IO_DEVICE;              // 1117
constexpr std::uint32_t kNoReply = ERROR_TIMEOUT;               // 1460
// Room reserved for a reply's lines beyond its own bytes (the pass's SUBNETADDRESS and
// BROADCASTADDRESS lines), and for the lines of an ordinary reply.
constexpr std::size_t kPassLineBytes = 64;
constexpr std::size_t kReplyLines = 64;

}  // namespace

NcfComponent::NcfComponent() : replyEvent_(true, false, std::string()) {}

NcfComponent::NcfComponent(const std::string& record)
    : replyEvent_(true, false, std::string()),
      macText_(tagValue(record, "MACUAA")),
      addressText_(tagValue(record, "IPADDRESS")) {}

NcfComponent::~NcfComponent() = default;

void NcfComponent::buildPacket(ByteBuffer& out, const std::string& payload) const {
    out = buildConfigurationPacket(macText_, textToAddress(addressText_), payload);
}

std::uint32_t NcfComponent::sendCommand(const std::string& payload) {
    ByteBuffer packet(std::string{});
    buildPacket(packet, payload);
    replyEvent_.reset();
    // A failed send leaves its code in the packet; it only means that no reply will come.
    if (Component* agent = getLink(1)) agent->send(packet);
    if (replyEvent_.wait(kReplyWait)) return 0;
    const std::uint32_t code = replyEvent_.getCode();
    return code != 0 ? code : kNoReply;
}

std::uint32_t NcfComponent::enableDhcp() { return sendCommand(dhcpEnablePayload()); }

std::uint32_t NcfComponent::setIpConfiguration(const std::string& parameters) {
    return sendCommand(staticAddressPayload(parameters));
}

void NcfComponent::buildQuery(ByteBuffer& packet) const {
    ServiceMessage query;
    if (ServiceRegistry* registry = ServiceRegistry::getInstance()) registry->addQuery(query);
    query.serialize(packet);
}

std::uint32_t NcfComponent::sendQuery() {
    ByteBuffer packet(std::string{});
    buildQuery(packet);
    Component* agent = getLink(1);
    if (agent == nullptr) return ERROR_INVALID_HANDLE;
    agent->send(packet);
    return packet.getErrorCode();
}

void NcfComponent::decodeReply(const ByteBuffer& received, TextLines& lines) const {
    // Read in place: every entry walks the datagram itself and appends its lines to the
    // message's one block of text, which is then handed over whole.
    ServiceMessage reply(received);
    // The lines never hold more than the datagram's bytes, and the pass adds two short ones.
    reply.results().reserve(received.remaining() + kPassLineBytes, kReplyLines);
    if (ServiceRegistry* registry = ServiceRegistry::getInstance()) registry->readAnswers(reply);
    reply.takeResults(lines);
    // A line that could make, end or hide an element of a record, or pass for the pass's own
    // SUBNETADDRESS or BROADCASTADDRESS, never reaches buildAdapterRecords.
    lines.keepIf(admitsReplyLine);
}

void NcfComponent::receive(ByteBuffer& buffer) {
    std::array<std::uint8_t, 6> mac{};
    std::uint16_t status = 0;
    if (!readConfigurationReply(buffer.data(), buffer.remaining(), mac, status)) return;
    if (mac != macWireBytes(macText_)) return;
    if (status == kStatusSuccess) {
        replyEvent_.set();
    } else if (status == kStatusRefused) {
        replyEvent_.set(kRefused);
    } else {
        replyEvent_.set(kFailed);
    }
}

void NcfComponent::accept(Visitor& visitor) {
    if (PluginVisitor* pluginVisitor = dynamic_cast<PluginVisitor*>(&visitor)) {
        pluginVisitor->visitNcf(this, getLink(0));
    } else {
        visitor.visit1(this, getLink(0));
    }
}

std::uint32_t NcfComponent::doOpen() {
    Component* agent = getLink(1);
    return agent == nullptr ? ERROR_INVALID_HANDLE : openComponent(*agent);
}

std::uint32_t NcfComponent::doClose() {
    Component* agent = getLink(1);
    return agent == nullptr ? ERROR_INVALID_HANDLE : closeComponent(*agent);
}
