#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "framework/Component.h"
#include "os/Event.h"

class TextLines;

// The protocol layer of both chains, right below the engine (link 0) and above the agent that
// owns the socket (link 1). In the configuration chain it knows one adapter, sends its
// commands and matches the adapter's reply; in the discovery chain, built without a record,
// it sends the service query and reads replies into text lines.
class NcfComponent : public Component {
public:
    // The discovery chain's: no adapter.
    NcfComponent();
    // The adapter's MACUAA and IPADDRESS values of the record; an absent tag leaves its text empty.
    explicit NcfComponent(const std::string& record);
    ~NcfComponent() override;

    // The configuration packet for the adapter with the payload's command lines.
    void buildPacket(ByteBuffer& out, const std::string& payload) const;
    // Sends one command down link 1 and waits up to 4000 ms for the adapter's reply: 0 for
    // status 0, 1325 for status 1, 1117 for any other status, 1460 when no reply came (also
    // when the send failed). Nothing is sent again.
    std::uint32_t sendCommand(const std::string& payload);
    std::uint32_t enableDhcp();
    // IPADDRESS, IPGATEWAY and IPNETMASK of the parameter text, as they stand.
    std::uint32_t setIpConfiguration(const std::string& parameters);
    // Sends the discovery query down link 1; the error code the send left in the packet.
    std::uint32_t sendQuery();
    // The discovery query that sendQuery sends, into `packet` (replacing its content).
    void buildQuery(ByteBuffer& packet) const;
    // The service answers of a discovery reply as text lines, read in place by the service
    // entries (ServiceRegistry::readAnswers); `lines` loses its own lines first. Lines that
    // admitsReplyLine refuses are left out.
    void decodeReply(const ByteBuffer& received, TextLines& lines) const;

    // The reply handler, on the agent's receiving thread: a datagram with the adapter's MAC
    // bytes settles the waiting command with its status; any other datagram, or one shorter
    // than a reply header, is ignored.
    void receive(ByteBuffer& buffer) override;
    // Dispatches to visitNcf of a plug-in visitor; any other visitor passes along (visit1).
    void accept(Visitor& visitor) override;
    // Open and close the agent below, with counting.
    std::uint32_t doOpen() override;
    std::uint32_t doClose() override;

    const std::string& getMacText() const { return macText_; }
    const std::string& getAddressText() const { return addressText_; }

private:
    // Manual reset, unset at start: set by the reply handler, waited on by sendCommand.
    Event replyEvent_;
    // Written once at construction, only read afterwards (also by the receiving thread).
    const std::string macText_;
    const std::string addressText_;
};
