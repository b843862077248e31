/*
 * Drives NcfComponent without a network, from the commands that configure an adapter to the
 * decoding of discovery replies. A test agent at the bottom of the chain keeps what is sent and
 * can answer from a thread of its own, while the command waits on the test thread. Sent packets
 * are compared byte by byte, and crafted replies show which ones settle a command. The discovery
 * tests need the service entries in their registry, and the last tests build the same chain
 * through a configuration factory.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ComponentFactoryRegistry.h"
#include "framework/ComponentLifecycle.h"
#include "framework/ServiceRegistry.h"
#include "framework/VisitableComponent.h"
#include "framework/Visitor.h"
#include "net/ByteBuffer.h"
#include "net/Exception.h"
#include "os/Runnable.h"
#include "os/Thread.h"
#include "protocol/ConfigurationFactory.h"
#include "protocol/DhcpEnableVisitor.h"
#include "protocol/HostConfigEntry.h"
#include "protocol/NcfComponent.h"
#include "protocol/NetworkScanEntry.h"
#include "protocol/SetIpVisitor.h"
#include "support/StraightforwardReply.h"
#include "text/TextLines.h"

#include "vectors/ReplyVectors.inc"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The MAC is written here in plain order, while packets carry it with the bits of its bytes
// reversed: a1 is 10100001 and travels as 10000101, which is 85.
const char* const kRecord = "<MACUAA>000400a1b2c3</MACUAA><IPADDRESS>10.1.2.3</IPADDRESS>";
// 000400a1b2c3 as it travels: every byte bit-reversed.
const Bytes kWireMac = {0x00, 0x20, 0x00, 0x85, 0x4d, 0xc3};

Bytes bytesOf(const ByteBuffer& buffer) { return Bytes(buffer.data(), buffer.data() + buffer.remaining()); }

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The left side is taken by value, so a chain of + builds a packet from left to right and leaves
// the shared constants unchanged.
Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// A configuration reply: the request layout with the replying MAC and a status, no payload.
Bytes configurationReply(const Bytes& mac, std::uint16_t status) {
    // Offsets: 0 to 3 the magic, 4 and 5 the bytes 00 01, 6 to 11 the MAC, 12 to 21 zero, 22 to 25
    // the address. The status follows at 26 and 27, high byte first, so 28 bytes are the least
    // that hold a whole status.
    Bytes reply = bytesOf(std::string("NCF1")) + Bytes{0x00, 0x01} + mac + Bytes(10, 0) + Bytes{10, 1, 2, 3};
    reply.push_back(static_cast<std::uint8_t>(status >> 8));
    reply.push_back(static_cast<std::uint8_t>(status & 0xFF));
    return reply + Bytes(6, 0);  // 28..33: zero, payload length 0
}

// Hands a crafted datagram to a component's receive after a delay, as a receiving thread would.
class DelayedReply : public Runnable {
public:
    DelayedReply(Component& target, const Bytes& datagram, std::uint32_t delay)
        : target_(target), datagram_(datagram.data(), static_cast<std::uint32_t>(datagram.size())), delay_(delay) {}
    std::uint32_t run() override {
        ::Sleep(delay_);
        // Runs on the reply thread while the command is on the test thread. With a delay of 0 the
        // reply may arrive before the command has begun to wait, and it must still settle it.
        target_.receive(datagram_);
        return 0;
    }

private:
    Component& target_;
    ByteBuffer datagram_;
    std::uint32_t delay_;
};

// The bottom of a chain for the tests: no socket. It keeps every packet sent down to it,
// leaves a chosen error code in it and, when a reply is set, has it arrive from a thread of
// its own after a delay.
class TestAgent : public VisitableComponent {
public:
    explicit TestAgent(const std::string& agentRecord = std::string()) : record(agentRecord) {}
    ~TestAgent() override {
        // The reply thread calls into the component above and uses replyRunnable_, so it has to
        // end before either is destroyed.
        if (replyThread_) replyThread_->wait(INFINITE);
    }

    // Arms one reply, which the next send() uses up; a test that sends several commands calls this
    // before each of them.
    void replyWith(const Bytes& datagram, std::uint32_t delay) {
        reply_ = datagram;
        replyDelay_ = delay;
        replying_ = true;
    }

    void send(ByteBuffer& packet) override {
        sent.push_back(bytesOf(packet));
        // The error travels back in the packet itself, as send() returns nothing.
        if (sendError != 0) packet.setErrorCode(sendError);
        if (!replying_) return;
        replying_ = false;
        if (replyThread_) replyThread_->wait(INFINITE);  // the earlier reply's thread is done with its runnable
        // The old thread goes before its runnable is replaced in the next line, since the Thread
        // was given a bare pointer to it.
        replyThread_.reset();
        // The target is whatever stands above the agent, so link 0 must be set before a send that
        // is to be answered.
        replyRunnable_ = std::make_unique<DelayedReply>(*getLink(0), reply_, replyDelay_);
        replyThread_ = std::make_unique<Thread>(replyRunnable_.get());
        replyThread_->start();
    }
    std::uint32_t doOpen() override {
        ++opens;
        return 0;
    }
    std::uint32_t doClose() override {
        ++closes;
        return 0;
    }

    std::string record;
    std::vector<Bytes> sent;
    std::uint32_t sendError = 0;
    int opens = 0;
    int closes = 0;

private:
    Bytes reply_;
    std::uint32_t replyDelay_ = 0;
    bool replying_ = false;
    // Declared before the thread, so that it is destroyed after it.
    std::unique_ptr<DelayedReply> replyRunnable_;
    std::unique_ptr<Thread> replyThread_;
};

// Marks whether a visitor came back up to it.
class CallerComponent : public VisitableComponent {
public:
    // Does not pass the visitor on, so a trip that comes back up ends here and leaves its mark.
    void accept(Visitor&) override { reached = true; }
    bool reached = false;
};

// caller -> NcfComponent for the adapter of the record -> TestAgent.
struct TestChain {
    explicit TestChain(const std::string& record = kRecord) : component(record) {
        // Link 0 leads up towards the caller and link 1 down. The agent has nothing below it and
        // names itself as link 1, as the chain built by the factory also does.
        component.setLink(0, &caller);
        component.setLink(1, &agent);
        agent.setLink(0, &component);
        agent.setLink(1, &agent);
        caller.setLink(0, &component);
    }
    CallerComponent caller;
    NcfComponent component;
    // Declared after the component, so it is destroyed first and its destructor waits for a reply
    // still being delivered to the component.
    TestAgent agent;
};

// Uses the steady clock, which a change of the system time does not move.
std::uint32_t millisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

TEST(NcfComponent, ReadsTheAdaptersMacAndAddressFromItsRecord) {
    // The elements stand in another order than in kRecord, with an unrelated one between them:
    // they are found by name, not by position.
    NcfComponent adapter("<IPADDRESS>10.1.2.3</IPADDRESS><IPPORT>9580</IPPORT><MACUAA>000400a1b2c3</MACUAA>");
    EXPECT_EQ(adapter.getMacText(), "000400a1b2c3");
    EXPECT_EQ(adapter.getAddressText(), "10.1.2.3");
    NcfComponent discovery;
    EXPECT_EQ(discovery.getMacText(), "");
    EXPECT_EQ(discovery.getAddressText(), "");
}

TEST(NcfComponent, EnablingDhcpSendsTheFortyNineBytePacket) {
    TestChain chain;
    chain.agent.replyWith(configurationReply(kWireMac, 0), 0);
    EXPECT_EQ(chain.component.enableDhcp(), 0u);
    ASSERT_EQ(chain.agent.sent.size(), 1u);
    const Bytes expected = bytesOf(std::string("NCF1")) + Bytes{0x00, 0x01} + kWireMac + Bytes(10, 0) +
                           Bytes{0x0a, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0f} +
                           bytesOf(std::string("IPDHCPENABLE 1\n"));
    EXPECT_EQ(expected.size(), 49u);
    EXPECT_EQ(chain.agent.sent[0], expected);
}

TEST(NcfComponent, SetsTheIpConfigurationFromTheParameterValuesAsTheyStand) {
    struct PayloadCase {
        const char* parameters;
        const char* payload;
    };
    const PayloadCase cases[] = {
        {"<IPADDRESS>10.1.2.3</IPADDRESS>", "IPADDRESS 10.1.2.3\nIPGATEWAY \nIPNETMASK \n"},
        {"<IPNETMASK>255.255.255.0</IPNETMASK><IPGATEWAY>10.1.2.1</IPGATEWAY><IPADDRESS>10.1.2.3</IPADDRESS>",
         "IPADDRESS 10.1.2.3\nIPGATEWAY 10.1.2.1\nIPNETMASK 255.255.255.0\n"},
        {"<IPADDRESS> 010.1.2.3</IPADDRESS><IPADDRSOURCE>STATIC</IPADDRSOURCE>",
         "IPADDRESS  010.1.2.3\nIPGATEWAY \nIPNETMASK \n"},
        {"", "IPADDRESS \nIPGATEWAY \nIPNETMASK \n"},
    };
    // 19 bytes for the address line and 11 for each of the two empty ones, counting the space and
    // the line feed.
    EXPECT_EQ(std::string(cases[0].payload).size(), 41u);
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(c.parameters);
        TestChain chain;
        chain.agent.replyWith(configurationReply(kWireMac, 0), 0);
        EXPECT_EQ(chain.component.setIpConfiguration(c.parameters), 0u);
        ASSERT_EQ(chain.agent.sent.size(), 1u);
        const Bytes& packet = chain.agent.sent[0];
        const std::string payload(c.payload);
        ASSERT_EQ(packet.size(), 34 + payload.size());
        // The upper three length bytes are zero because these payloads are shorter than 256 bytes;
        // the second one, for example, has 19 + 19 + 24 = 62.
        EXPECT_EQ(Bytes(packet.begin() + 30, packet.begin() + 34),
                  (Bytes{0, 0, 0, static_cast<std::uint8_t>(payload.size())}));
        EXPECT_EQ(std::string(packet.begin() + 34, packet.end()), payload);
    }
}

struct ReplyCase {
    // Also used as the name of the generated test, so it must be unique within the list and free
    // of spaces and punctuation.
    const char* what;
    Bytes datagram;
    std::uint32_t result;
};

// Found by GoogleTest through the type's namespace; a failure then shows the row's name in place
// of a dump of its bytes.
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.what; }

// Each row waits for its own reply; the rows that time out take 4 s each, so every row is a
// test of its own and they can run side by side.
class ConfigurationReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ConfigurationReply, SettlesTheCommandOrIsIgnored) {
    const ReplyCase& c = GetParam();
    TestChain chain;
    // The delay lets the lower limit below show that the command really waited and did not return
    // on a state it already had.
    chain.agent.replyWith(c.datagram, 100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(chain.component.enableDhcp(), c.result);
    const std::uint32_t elapsed = millisecondsSince(start);
    EXPECT_EQ(chain.agent.sent.size(), 1u);  // one attempt, nothing sent again
    // The lower limits lie a little under 4000 and 100 ms to allow for timer granularity. The
    // upper ones are generous for a busy machine, yet 3000 stays below the time-out, so a reply
    // that was missed cannot pass as settled.
    if (c.result == ERROR_TIMEOUT) {
        EXPECT_GE(elapsed, 3900u);  // the whole wait of 4000 ms
        EXPECT_LT(elapsed, 30000u);
    } else {
        EXPECT_GE(elapsed, 90u);    // not before the reply came
        EXPECT_LT(elapsed, 3000u);  // settled by the reply, not by the time-out
    }
}

// Changes a copy, so kAccepted stays intact for the other rows. The offset must lie inside the
// bytes.
Bytes withByte(Bytes bytes, std::size_t offset, std::uint8_t value) {
    bytes[offset] = value;
    return bytes;
}

const Bytes kAccepted = configurationReply(kWireMac, 0);

// A reply counts when it has at least 28 bytes and carries the adapter's MAC in wire order. Status
// 0 then gives 0, 1 gives ERROR_PASSWORD_RESTRICTION, and the other two values tried, 2 and FFFF,
// give ERROR_IO_DEVICE. A wrong MAC or a length of 27, which cuts the status in half, does not end
// the wait, so the command runs into its time-out.
INSTANTIATE_TEST_SUITE_P(
    NcfComponent, ConfigurationReply,
    ::testing::Values(
        ReplyCase{"RightMacStatus0", kAccepted, 0},
        ReplyCase{"OnlyTheFirst28Bytes", Bytes(kAccepted.begin(), kAccepted.begin() + 28), 0},
        ReplyCase{"OtherMagicAndPayloadAreNotExamined", withByte(withByte(kAccepted, 0, 'X'), 33, 7), 0},
        ReplyCase{"Status1", configurationReply(kWireMac, 1), ERROR_PASSWORD_RESTRICTION},
        ReplyCase{"Status2", configurationReply(kWireMac, 2), ERROR_IO_DEVICE},
        ReplyCase{"StatusFFFF", configurationReply(kWireMac, 0xFFFF), ERROR_IO_DEVICE},
        ReplyCase{"OtherMac", configurationReply({0x00, 0x20, 0x00, 0x85, 0x4d, 0xc2}, 0), ERROR_TIMEOUT},
        ReplyCase{"MacNotBitReversed", configurationReply({0x00, 0x04, 0x00, 0xa1, 0xb2, 0xc3}, 0), ERROR_TIMEOUT},
        ReplyCase{"ShorterThan28Bytes", Bytes(kAccepted.begin(), kAccepted.begin() + 27), ERROR_TIMEOUT}),
    [](const ::testing::TestParamInfo<ReplyCase>& testInfo) { return std::string(testInfo.param.what); });

TEST(NcfComponent, EachCommandStartsUnsettledWhateverTheLastReplyLeft) {
    TestChain chain;
    chain.agent.replyWith(configurationReply(kWireMac, 0), 0);
    EXPECT_EQ(chain.component.enableDhcp(), 0u);
    // The later replies come after 100 ms. Had the command kept the settled state of the one
    // before, it would return the old result at once, 0 here instead of the restriction.
    chain.agent.replyWith(configurationReply(kWireMac, 1), 100);
    EXPECT_EQ(chain.component.enableDhcp(), static_cast<std::uint32_t>(ERROR_PASSWORD_RESTRICTION));
    chain.agent.replyWith(configurationReply(kWireMac, 2), 100);
    EXPECT_EQ(chain.component.enableDhcp(), static_cast<std::uint32_t>(ERROR_IO_DEVICE));
    chain.agent.replyWith(configurationReply(kWireMac, 0), 100);
    EXPECT_EQ(chain.component.enableDhcp(), 0u);
    EXPECT_EQ(chain.agent.sent.size(), 4u);
}

TEST(NcfComponent, CommandVisitorsLeaveTheCodeAndEndTheirTripThere) {
    {
        TestChain chain;
        chain.agent.replyWith(configurationReply(kWireMac, 1), 0);
        DhcpEnableVisitor visitor;
        // The visitor is made to look as if it came from the caller, so the caller would be
        // reached if the component sent it back.
        visitor.setPrevious(&chain.caller);
        chain.component.accept(visitor);
        EXPECT_EQ(visitor.getResult(), static_cast<std::uint32_t>(ERROR_PASSWORD_RESTRICTION));
        ASSERT_EQ(chain.agent.sent.size(), 1u);
        EXPECT_EQ(chain.agent.sent[0].size(), 49u);
        EXPECT_FALSE(chain.caller.reached);
    }
    {
        TestChain chain;
        chain.agent.replyWith(configurationReply(kWireMac, 0), 0);
        SetIpVisitor visitor("<IPADDRESS>10.9.8.7</IPADDRESS>");
        EXPECT_EQ(visitor.getText(), "<IPADDRESS>10.9.8.7</IPADDRESS>");
        visitor.setPrevious(&chain.caller);
        chain.component.accept(visitor);
        EXPECT_EQ(visitor.getResult(), 0u);
        ASSERT_EQ(chain.agent.sent.size(), 1u);
        const Bytes& packet = chain.agent.sent[0];
        EXPECT_EQ(std::string(packet.begin() + 34, packet.end()), "IPADDRESS 10.9.8.7\nIPGATEWAY \nIPNETMASK \n");
        EXPECT_FALSE(chain.caller.reached);
    }
}

// Records the components it passes; a framework visitor, not a plug-in one.
class PlainVisitor : public Visitor {
public:
    // Records the visited component and does not forward, so the list shows exactly where the
    // visitor was sent.
    void visitVisitable(Component* component, Component*) override { visited.push_back(component); }
    std::vector<Component*> visited;
};

TEST(NcfComponent, AVisitorOfAnotherKindPassesAlong) {
    TestChain chain;
    PlainVisitor visitor;
    visitor.setPrevious(&chain.caller);
    chain.component.accept(visitor);
    // Coming from the caller, the visitor goes on down to the agent and not back, and the
    // component has entered itself as the previous stop.
    EXPECT_EQ(visitor.visited, std::vector<Component*>{&chain.agent});
    EXPECT_EQ(visitor.getPrevious(), &chain.component);
}

TEST(NcfComponent, OpensAndClosesTheAgentBelowItOnce) {
    TestChain chain;
    EXPECT_EQ(openComponent(chain.component), 0u);
    // The second open succeeds without reaching the agent again, so a single close is enough to
    // close it; the close after that also returns 0 and changes nothing.
    EXPECT_EQ(openComponent(chain.component), 0u);
    EXPECT_EQ(chain.agent.opens, 1);
    EXPECT_EQ(chain.agent.openCount(), 1);
    EXPECT_EQ(closeComponent(chain.component), 0u);
    EXPECT_EQ(closeComponent(chain.component), 0u);
    EXPECT_EQ(chain.agent.closes, 1);
    EXPECT_EQ(chain.agent.openCount(), 0);
}

// The process-wide service entries for the discovery side, removed again after each test.
class NcfDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        // The first getInstance() creates the entry, and decodeReply() works through these entries
        // in the registry.
        HostConfigEntry::getInstance();
        NetworkScanEntry::getInstance();
    }
    void TearDown() override {
        // The entries go before the registry that refers to them.
        NetworkScanEntry::destroyInstance();
        HostConfigEntry::destroyInstance();
        ServiceRegistry::destroyInstance();
    }
};

// A DNS label or TXT string: one length byte, then the text, so "local" becomes 05 and five
// letters. The text must fit the one-byte length.
Bytes label(const std::string& text) { return Bytes{static_cast<std::uint8_t>(text.size())} + bytesOf(text); }

TEST_F(NcfDiscovery, SendsExactlyTheSeventyOneQueryBytes) {
    TestChain chain("");
    EXPECT_EQ(chain.component.sendQuery(), 0u);
    ASSERT_EQ(chain.agent.sent.size(), 1u);
    // A 12-byte DNS header announcing two questions, then their names. After each name come the
    // zero that ends it, type 0x21 (SRV) and class 1 (IN). The questions take 13 + 5 + 6 + 5 = 29
    // and 14 + 5 + 6 + 5 = 30 bytes, and 12 + 29 + 30 = 71.
    const Bytes expected = Bytes{0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0} + label("_host-config") + label("_udp") +
                           label("local") + Bytes{0, 0, 0x21, 0, 1} + label("_network-scan") + label("_tcp") +
                           label("local") + Bytes{0, 0, 0x21, 0, 1};
    EXPECT_EQ(expected.size(), 71u);
    EXPECT_EQ(chain.agent.sent[0], expected);
}

TEST_F(NcfDiscovery, AFailedQuerySendReturnsTheCodeTheAgentLeft) {
    TestChain chain("");
    chain.agent.sendError = WSAENETUNREACH;
    EXPECT_EQ(chain.component.sendQuery(), static_cast<std::uint32_t>(WSAENETUNREACH));
}

// One uncompressed TXT resource record.
Bytes txtRecord(const std::vector<std::string>& owner, const std::vector<std::string>& strings, std::uint16_t type = 16) {
    Bytes record;
    for (const std::string& part : owner) record = record + label(part);
    record.push_back(0);
    Bytes data;
    for (const std::string& text : strings) data = data + label(text);
    // Type, class 1 (IN) and a time to live of 120 seconds, each with its high byte first; the
    // two-byte length of the data follows.
    record = record + Bytes{static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type), 0, 1, 0, 0, 0, 120};
    record = record + Bytes{static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())};
    return record + data;
}

std::vector<std::string> stringsOf(const TextLines& lines) {
    std::vector<std::string> out;
    for (const std::string_view line : lines.views()) out.emplace_back(line);
    return out;
}

TEST_F(NcfDiscovery, DecodesAReplyIntoHostConfigLinesThenNetworkScanLines) {
    // The network-scan record comes first on purpose, and the second record has type 33 instead of
    // TXT, so its strings must not appear.
    const Bytes reply = Bytes{0, 0, 0x84, 0, 0, 0, 0, 3, 0, 0, 0, 0} +
                        txtRecord({"adapter", "_network-scan", "_tcp", "local"}, {"IPADDRESS=10.1.2.3", "", "PORTS=2"}) +
                        txtRecord({"adapter", "_host-config", "_udp", "local"}, {"", "skipped"}, 33) +
                        txtRecord({"adapter", "_host-config", "_udp", "local"}, {"MACUAA 002000854dc3", "", "NAME a=b"});
    const ByteBuffer received(reply.data(), static_cast<std::uint32_t>(reply.size()));
    NcfComponent component;
    TextLines lines;
    lines.append("left over");
    component.decodeReply(received, lines);
    // Host-config lines come first although their record is last. Their empty string is dropped
    // and "a=b" stays as it is, while a network-scan line keeps its empty string and has its "="
    // turned into a space. The line that was in the list before is gone.
    EXPECT_EQ(stringsOf(lines), (std::vector<std::string>{"MACUAA 002000854dc3", "NAME a=b", "IPADDRESS 10.1.2.3", "", "PORTS 2"}));
}

// The admission rules hold in decodeReply itself: no line that could make, end or hide an
// element, or pass for the pass's own tags, leaves it.
TEST_F(NcfDiscovery, DecodeLeavesOutLinesThatCouldMakeElements) {
    // The header is all zero, so it announces no records, yet the "D 1 d" line is still expected:
    // the decoder does not go by the announced count.
    const Bytes reply = Bytes(12, 0) +
                        txtRecord({"adapter", "_host-config", "_udp", "local"},
                                  {"NAME 1 <x>", "/MACUAA 1 y", "SubnetAddress 1 z", "K\x01 1 v", "D 1 d"}) +
                        txtRecord({"adapter", "_network-scan", "_tcp", "local"}, {"BROADCASTADDRESS=10.66.0.255", "E=f>"});
    const ByteBuffer received(reply.data(), static_cast<std::uint32_t>(reply.size()));
    NcfComponent component;
    TextLines lines;
    component.decodeReply(received, lines);
    // The rest is left out for an angle bracket, a leading slash, a control character, or the
    // names SubnetAddress and BROADCASTADDRESS.
    EXPECT_EQ(stringsOf(lines), (std::vector<std::string>{"D 1 d"}));
}

// decodeReply, through the registry and its two entries, gives the lines of the
// straightforward reader, whole and cut anywhere.
TEST_F(NcfDiscovery, DecodesTheLinesOfTheStraightforwardReader) {
    NcfComponent component;
    for (const replyvectors::Vector& vector : replyvectors::kAll) {
        // Runs through the whole length too, so n bytes give n + 1 inputs from the empty one
        // upwards, and cuts fall inside headers, names, lengths and strings.
        for (std::size_t size = 0; size <= vector.size; ++size) {
            SCOPED_TRACE(std::string(vector.name) + " cut at " + std::to_string(size));
            const ByteBuffer received(vector.bytes, static_cast<std::uint32_t>(size));
            TextLines lines;
            component.decodeReply(received, lines);
            const std::list<std::string> expected = straightforward::decodeReply(received);
            EXPECT_EQ(stringsOf(lines), std::vector<std::string>(expected.begin(), expected.end()));
        }
    }
}

// A configuration factory whose agent is the TestAgent, or fails to be built.
class TestConfigurationFactory : public ConfigurationFactory {
public:
    bool failAgent = false;
    // Points into the chain built last; it must not be used once that chain has been destroyed.
    TestAgent* lastAgent = nullptr;

protected:
    Component* createAgent(const std::string& record) override {
        if (failAgent) throw Exception("TestConfigurationFactory::createAgent() refused", 10048);
        lastAgent = new TestAgent(record);
        return lastAgent;
    }
};

class ConfigurationChain : public ::testing::Test {
protected:
    // The factories are local to the test bodies, so they are gone before the registry is
    // destroyed here.
    void TearDown() override { ComponentFactoryRegistry::destroyInstance(); }
};

TEST_F(ConfigurationChain, IsBuiltForTheRecordUnderTheCallerAndDestroyedWithItsAgent) {
    const std::string record = std::string(kRecord) + "<BROADCASTADDRESS>10.1.2.255</BROADCASTADDRESS><IPPORT>9580</IPPORT>";
    TestConfigurationFactory factory;
    ComponentFactoryRegistry* registry = ComponentFactoryRegistry::getInstance();
    // Constructing the factory was enough to register it; nothing in the test does so.
    ASSERT_EQ(registry->findFactory("configuration"), &factory);
    EXPECT_EQ(factory.getName(), "configuration");

    CallerComponent caller;
    Component* top = registry->create(&caller, "configuration", record);
    ASSERT_NE(top, nullptr);
    NcfComponent* component = dynamic_cast<NcfComponent*>(top);
    ASSERT_NE(component, nullptr);
    ASSERT_NE(factory.lastAgent, nullptr);
    EXPECT_EQ(component->getName(), "configuration");
    EXPECT_EQ(component->getMacText(), "000400a1b2c3");
    EXPECT_EQ(component->getAddressText(), "10.1.2.3");
    // The agent gets the whole record, including the broadcast address and the port, which the
    // component's two getters do not show.
    EXPECT_EQ(factory.lastAgent->record, record);
    EXPECT_EQ(top->getLink(0), &caller);
    EXPECT_EQ(top->getLink(1), factory.lastAgent);
    EXPECT_EQ(factory.lastAgent->getLink(0), top);
    EXPECT_EQ(factory.lastAgent->getLink(1), factory.lastAgent);
    EXPECT_EQ(caller.getLink(0), top);

    // The whole chain at work: the visitor's command goes out through the agent.
    factory.lastAgent->replyWith(configurationReply(kWireMac, 0), 0);
    DhcpEnableVisitor visitor;
    visitor.setPrevious(&caller);
    top->accept(visitor);
    EXPECT_EQ(visitor.getResult(), 0u);
    EXPECT_EQ(factory.lastAgent->sent.size(), 1u);
    // Done while the caller and the factory still exist, as the chain is linked to the one and was
    // built by the other.
    registry->destroy(top);
}

TEST_F(ConfigurationChain, IsNotBuiltWhenItsAgentCannotBe) {
    TestConfigurationFactory factory;
    factory.failAgent = true;
    CallerComponent caller;
    // The exception from createAgent() does not leave create(): it returns null, and the caller's
    // link stays empty.
    EXPECT_EQ(ComponentFactoryRegistry::getInstance()->create(&caller, "configuration", kRecord), nullptr);
    EXPECT_EQ(caller.getLink(0), nullptr);
}

TEST_F(ConfigurationChain, TheFactoryIsRegisteredOnlyWhileItExists) {
    {
        TestConfigurationFactory factory;
        EXPECT_EQ(ComponentFactoryRegistry::getInstance()->findFactory("configuration"), &factory);
    }
    // The registry outlives the factory here, so the lookup must give null and not a pointer to
    // the destroyed object.
    EXPECT_EQ(ComponentFactoryRegistry::getInstance()->findFactory("configuration"), nullptr);
}

}  // namespace
