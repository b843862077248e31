/*
 * Sends a configuration command through a component chain and an agent's real UDP socket to a
 * responder on the loopback address, and checks what comes back. The agent learns its target from
 * a record of tagged values, so the responder's port is written into that record first. The
 * scripted answers then decide the command's result, which must come from the adapter whose MAC
 * the record names. The chains are created and destroyed between Initialize and Uninitialize.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/ConfigurationAgent.h"
#include "entry/Exports.h"
#include "framework/VisitableComponent.h"
#include "net/ByteBuffer.h"
#include "protocol/ConfigurationFactory.h"
#include "protocol/DhcpEnableVisitor.h"
#include "protocol/NcfComponent.h"
#include "protocol/NcfPacket.h"
#include "support/LoopbackResponder.h"
#include "text/TaggedText.h"

namespace {

using Datagram = LoopbackResponder::Datagram;

const std::string kMac = "000400a1b2c3";

// A configuration reply of the adapter with that MAC text, carrying the status.
Datagram replyOf(const std::string& mac, std::uint16_t status) {
    ByteBuffer packet = buildConfigurationPacket(mac, 0x0A010203, "");
    Datagram reply(packet.data(), packet.data() + packet.remaining());
    // The status goes in high byte first at offsets 26 and 27, so status 7 becomes the bytes 0 and
    // 7.
    reply[26] = static_cast<std::uint8_t>(status >> 8);
    reply[27] = static_cast<std::uint8_t>(status);
    return reply;
}

std::string recordFor(std::uint16_t port) {
    std::string record;
    setTagValue(record, "MACUAA", kMac);
    setTagValue(record, "IPADDRESS", "10.1.2.3");
    setTagValue(record, "BROADCASTADDRESS", "127.0.0.1");
    setTagValue(record, "IPNETMASK", "255.255.255.255");
    setTagValue(record, "IPPORT", std::to_string(port));
    return record;
}

// Puts the deciding reply last, so it is reached only once the others have been passed over.
std::vector<Datagram> withReplyAfter(std::vector<Datagram> others, Datagram reply) {
    others.push_back(std::move(reply));
    return others;
}

struct ChainCase {
    const char* what;
    std::vector<Datagram> answers;
    std::uint32_t result;
};

TEST(ConfigurationOverLoopback, CommandIsSettledByTheAdaptersReplyOverTheAgentsSocket) {
    // The 27-byte datagram ends one byte before the status is complete, and the MAC ending in c4
    // differs from the record's in its last digit alone.
    const ChainCase cases[] = {
        {"status 0", {replyOf(kMac, 0)}, 0},
        {"status 1", {replyOf(kMac, 1)}, 1325},
        {"other status", {replyOf(kMac, 7)}, 1117},
        // Datagrams that the agent cannot take, or that are not the adapter's, are passed over.
        {"oversized first", {Datagram(9000, 0), replyOf(kMac, 0)}, 0},
        {"empty and short first", {Datagram(), Datagram(27, 0), replyOf(kMac, 1)}, 1325},
        {"other adapter first", {replyOf("000400a1b2c4", 1), replyOf(kMac, 0)}, 0},
        // Each datagram is handled and released at once: a stream of them keeps nothing back.
        {"a stream of others first",
         withReplyAfter(std::vector<Datagram>(200, replyOf("000400a1b2c4", 1)), replyOf(kMac, 0)), 0},
    };
    ASSERT_EQ(Initialize(), 0u);
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Must exist before the record is built, which needs its port.
        LoopbackResponder responder(c.answers);
        VisitableComponent caller;
        Component* top = ConfigurationFactory::getInstance()->create(&caller, "configuration", recordFor(responder.port()));
        ASSERT_NE(top, nullptr);
        DhcpEnableVisitor command;
        // The command gets the same caller that the chain was created for, linked before accept
        // starts it.
        command.setPrevious(&caller);
        top->accept(command);
        EXPECT_EQ(command.getResult(), c.result);
        ASSERT_EQ(responder.request().size(), 49u);  // the DHCP request reached the record's target
        ConfigurationFactory::getInstance()->destroy(top);
    }
    Uninitialize();
}

TEST(ConfigurationAgent, ReadsItsTargetAndSendsThere) {
    LoopbackResponder responder({});
    ConfigurationAgent agent(recordFor(responder.port()));
    EXPECT_EQ(agent.target().address(), LoopbackResponder::kLoopback);
    EXPECT_EQ(agent.target().port(), responder.port());
    ByteBuffer packet(std::string("NCF1"));
    agent.send(packet);
    EXPECT_EQ(packet.getErrorCode(), 0u);
    // The request arrives on the responder's side, so wait for it before comparing the bytes.
    ASSERT_TRUE(responder.waitAnswered(10000));
    EXPECT_EQ(responder.request(), (Datagram{'N', 'C', 'F', '1'}));
}

}  // namespace
