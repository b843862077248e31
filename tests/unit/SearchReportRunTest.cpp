#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "discovery/DiscoveryAgent.h"
#include "discovery/DiscoveryEngine.h"
#include "discovery/DiscoveryFactory.h"
#include "discovery/ReplyCollectionVisitor.h"
#include "discovery/SubnetTable.h"
#include "entry/Exports.h"
#include "framework/ComponentFactory.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/ComponentLifecycle.h"
#include "net/ByteBuffer.h"
#include "net/SocketAddress.h"
#include "protocol/NcfComponent.h"
#include "settings/IpLibrary.h"
#include "support/InitializedPluginTest.h"
#include "support/LoopbackResponder.h"
#include "support/ReplacedIpEntry.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"
#include "vectors/ReplyVectors.inc"

// Every datagram of these tests goes to 127.0.0.1 only; the sends that fail never leave.

namespace {

constexpr std::uint32_t kHostUnreachable = 10065;  // WSAEHOSTUNREACH
constexpr std::uint32_t kTooManySockets = 10024;   // WSAEMFILE

// The three targets of a run: one answers, one cannot open its socket, one whose sends fail.
constexpr std::uint32_t kAnswers = 0x7F00000B;    // 127.0.0.11
constexpr std::uint32_t kExhausted = 0x7F00000C;  // 127.0.0.12
constexpr std::uint32_t kUnreachable = 0x7F00000D;  // 127.0.0.13

class ExhaustedAgent : public DiscoveryAgent {
public:
    using DiscoveryAgent::DiscoveryAgent;
    std::uint32_t doOpen() override { return kTooManySockets; }
};

// The discovery chain of target T sends to 127.0.0.1 at the port given for T; the exhausted
// target gets an agent that cannot open.
class LoopbackChainFactory : public ComponentFactory {
public:
    explicit LoopbackChainFactory(std::map<std::uint32_t, std::uint16_t> ports) : ports_(std::move(ports)) {}

    Component* create(Component* owner, const std::string&, const std::string& parameters) override {
        const std::uint32_t target = textToAddress(tagValue(parameters, "BROADCASTADDRESS"));
        const std::string loopback = makeSubnetText(LoopbackResponder::kLoopback, 0xFFFFFFFF, ports_[target]);
        std::unique_ptr<DiscoveryAgent> bottom = target == kExhausted ? std::make_unique<ExhaustedAgent>(loopback)
                                                                      : std::make_unique<DiscoveryAgent>(loopback);
        return linkChain(getName(), *owner, std::make_unique<NcfComponent>(), std::move(bottom));
    }
    void destroy(Component* top) override { destroyChain(top); }
    std::string getName() const override { return "discovery"; }

private:
    std::map<std::uint32_t, std::uint16_t> ports_;
};

// A send to the port of the unreachable target fails as a send towards a host without a route
// does; every other send is the system's.
struct UnreachablePort {
    using SendTo = decltype(IpLibrary::sendto);
    static inline SendTo systemSendTo = nullptr;
    static inline std::atomic<std::uint16_t> port{0};

    static std::uint16_t portOf(const sockaddr* to) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(to)->sin_port);
        return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);  // network order
    }

    static int WSAAPI sendto(SOCKET s, const char* bytes, int length, int flags, const sockaddr* to, int toLength) {
        if (to != nullptr && toLength >= static_cast<int>(sizeof(sockaddr_in)) && portOf(to) == port) {
            setLastSocketError(static_cast<int>(kHostUnreachable));
            return SOCKET_ERROR;
        }
        return systemSendTo(s, bytes, length, flags, to, toLength);
    }
};

using Elements = std::vector<std::pair<const char*, std::string>>;

void expectElements(const std::string& text, const Elements& elements) {
    for (const auto& element : elements) {
        SCOPED_TRACE(element.first);
        std::string value;
        ASSERT_TRUE(getTagValue(text, element.first, value)) << text;
        EXPECT_EQ(value, element.second);
    }
}

class SearchReportRun : public InitializedPluginTest {
protected:
    void SetUp() override {
        InitializedPluginTest::SetUp();
        DiscoveryEngine::setDiscoveryTimeout(400);
    }
};

// Where a range host is asked: the responder, the port whose sends fail, or port 9 (where
// nothing listens).
enum class RangePort { Responder, Failing, Silent };

TEST_F(SearchReportRun, EveryPassOfARunIsReportedAsItWent) {
    struct RunCase {
        const char* why;
        std::string text;
        std::vector<Elements> texts;  // the search's, then each entry's
        std::map<std::uint32_t, RangePort> rangePorts = {};
        bool junkAnswer = false;  // the responder answers with a datagram that holds no answer
        // Where the responder listens: under Wine a socket bound to another loopback address is
        // bound to every address and answers from 127.0.0.1.
        std::uint32_t listenOn = LoopbackResponder::kLoopback;
    };
    // Under Wine a loopback socket answers from 127.0.0.1 whatever it was asked on: the one host
    // of a range that can answer as itself is 127.0.0.1.
    constexpr std::uint32_t kFirst = 0x7F000001;
    const std::string hosts = "<RemoteSubnets>127.0.0.11:255.255.255.255;127.0.0.12:255.255.255.255;"
                              "127.0.0.13:255.255.255.255;</RemoteSubnets>";
    const Elements answered = {{"KIND", "host"}, {"TARGET", "127.0.0.11"}, {"NETMASK", "255.255.255.255"},
                               {"PASSES", "1"},   {"UNOPENED", "0"},       {"FAILEDSENDS", "0"},
                               {"REPLIES", "1"},  {"RECORDS", "2"}};
    const Elements exhausted = {{"TARGET", "127.0.0.12"}, {"PASSES", "1"}, {"UNOPENED", "1"}, {"QUERIES", "0"}};
    const RunCase cases[] = {
        {"one after another, one query each", hosts,
         {{{"KIND", "search"}, {"RESULT", "0"}, {"TIMEOUT", "400"}, {"PASSES", "3"}, {"UNOPENED", "1"},
           {"QUERIES", "2"}, {"FAILEDSENDS", "1"}, {"SENDERRORS", "10065:1;"}, {"REPLIES", "1"}, {"RECORDS", "2"},
           {"ENTRIES", "3"}},
          answered,
          exhausted,
          {{"TARGET", "127.0.0.13"}, {"QUERIES", "1"}, {"FAILEDSENDS", "1"}, {"SENDERRORS", "10065:1;"},
           {"REPLIES", "0"}, {"RECORDS", "0"}}}},
        {"in one group, two queries each", hosts + "<PARALLEL>3</PARALLEL><QUERIES>2</QUERIES>",
         {{{"PASSES", "3"}, {"UNOPENED", "1"}, {"QUERIES", "4"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10065:2;"},
           {"ENTRIES", "3"}},
          answered,
          exhausted,
          {{"TARGET", "127.0.0.13"}, {"QUERIES", "2"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10065:2;"}}}},
        {"the hosts of one range are one entry, their sends on the shared sockets too",
         "<SWEEP>127.0.0.1-127.0.0.3</SWEEP><QUERIES>2</QUERIES>",
         {{{"PASSES", "3"}, {"QUERIES", "6"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10065:2;"}, {"UNASKED", "0"},
           {"ENTRIES", "1"}},
          {{"KIND", "range"}, {"RANGE", "1"}, {"FIRST", "127.0.0.1"}, {"LAST", "127.0.0.3"}, {"PASSES", "3"},
           {"UNOPENED", "0"}, {"QUERIES", "6"}, {"FAILEDSENDS", "2"}, {"SENDERRORS", "10065:2;"},
           {"REPLIES", "1"}, {"RECORDS", "2"}}},
         {{kFirst, RangePort::Responder}, {kFirst + 1, RangePort::Silent}, {kFirst + 2, RangePort::Failing}}},
        {"an answer from an address that no pass asked is the search's alone", "<SWEEP>127.0.0.2-127.0.0.3</SWEEP>",
         {{{"PASSES", "2"}, {"QUERIES", "2"}, {"REPLIES", "0"}, {"UNASKED", "1"}, {"ENTRIES", "1"}},
          {{"KIND", "range"}, {"PASSES", "2"}, {"REPLIES", "0"}, {"RECORDS", "0"}}},
         {{kFirst + 1, RangePort::Responder}, {kFirst + 2, RangePort::Silent}},
         false,
         kFirst + 1},
        {"a datagram without an answer on the shared sockets is the search's junk", "<SWEEP>127.0.0.1-127.0.0.2</SWEEP>",
         {{{"PASSES", "2"}, {"REPLIES", "0"}, {"JUNK", "1"}, {"UNASKED", "0"}, {"ENTRIES", "1"}},
          {{"KIND", "range"}, {"PASSES", "2"}, {"REPLIES", "0"}, {"JUNK", "0"}}},
         {{kFirst, RangePort::Responder}, {kFirst + 1, RangePort::Silent}},
         true},
        {"a refused text runs no pass", "<SWEEP>10.0.0.0/7</SWEEP>" + hosts,
         {{{"RESULT", "87"}, {"PASSES", "0"}, {"QUERIES", "0"}, {"ENTRIES", "0"}}}},
    };
    // Put in before any thread that sends exists, back after they are gone.
    ReplacedIpEntry<UnreachablePort::SendTo> send(&IpLibrary::sendto, &UnreachablePort::sendto);
    UnreachablePort::systemSendTo = send.previous();
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.why);
        const unsigned char* reply = replyvectors::kHostConfigFullName;
        const std::string junk = "hello";
        LoopbackResponder responder({c.junkAnswer ? LoopbackResponder::Datagram(junk.begin(), junk.end())
                                                  : LoopbackResponder::Datagram(
                                                        reply, reply + sizeof replyvectors::kHostConfigFullName)},
                                    0, 0, LoopbackResponder::Behaviour{c.listenOn, 0, 0});
        UdpSocket unused;  // a port nobody reads, whose sends the seam makes fail
        unused.bind(SocketAddress(LoopbackResponder::kLoopback, 0));
        UnreachablePort::port = unused.getLocalPort();
        LoopbackChainFactory factory({{kAnswers, responder.port()}, {kUnreachable, unused.getLocalPort()}});
        ComponentFactoryRegistry::getInstance()->registerFactory(factory);

        DiscoveryEngine engine;
        const std::uint16_t responderPort = responder.port();
        const std::uint16_t failingPort = unused.getLocalPort();
        const std::map<std::uint32_t, RangePort> rangePorts = c.rangePorts;
        engine.setRangePorts([=](std::uint32_t host) {
            const auto found = rangePorts.find(host);
            if (found == rangePorts.end() || found->second == RangePort::Silent) return std::uint16_t{9};
            return found->second == RangePort::Responder ? responderPort : failingPort;
        });
        engine.discover(c.text);
        const std::vector<std::string> texts = engine.report().texts();
        ASSERT_EQ(texts.size(), c.texts.size());
        for (std::size_t at = 0; at < texts.size(); ++at) {
            SCOPED_TRACE(at);
            expectElements(texts[at], c.texts[at]);
        }
        ComponentFactoryRegistry::getInstance()->registerFactory(*DiscoveryFactory::getInstance());
    }
}

TEST(SearchReportWithoutInitialize, APassWithoutAChainIsReportedUnopened) {
    Uninitialize();  // no discovery factory: every pass is skipped
    DiscoveryEngine engine;
    engine.discover("<RemoteSubnets>127.0.0.11:255.255.255.255;</RemoteSubnets>");
    const std::vector<std::string> texts = engine.report().texts();
    ASSERT_EQ(texts.size(), 2u);
    expectElements(texts[1], {{"TARGET", "127.0.0.11"}, {"PASSES", "1"}, {"UNOPENED", "1"}, {"QUERIES", "0"}});
}

TEST(ReplyCollection, ReadsWhatTheAgentKeptAndDroppedWithinItsBound) {
    const struct {
        const char* why;
        ReplyQueue::Limits limits;
        std::size_t kept;
    } cases[] = {
        {"all kept", {100, 1u << 20}, 6},
        {"the count bound", {4, 1u << 20}, 4},
    };
    const unsigned char* reply = replyvectors::kHostConfigFullName;
    const LoopbackResponder::Datagram answer(reply, reply + sizeof replyvectors::kHostConfigFullName);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LoopbackResponder responder(std::vector<LoopbackResponder::Datagram>(6, answer));
        DiscoveryAgent agent(makeSubnetText(LoopbackResponder::kLoopback, 0xFFFFFFFF, responder.port()), c.limits);
        ASSERT_EQ(openComponent(agent), 0u);
        ByteBuffer query(std::string("hello"));
        agent.send(query);
        ASSERT_TRUE(responder.waitAnswered(10000));
        for (int waited = 0; waited < 100 && agent.queuedReplies() + agent.droppedReplies() < 6; ++waited) ::Sleep(50);
        EXPECT_EQ(closeComponent(agent), 0u);
        ReplyCollectionVisitor collection;
        agent.accept(collection);
        EXPECT_EQ(collection.tally().replies, c.kept);
        EXPECT_EQ(collection.tally().refused, 6 - c.kept);
        EXPECT_EQ(agent.queuedReplies(), 0u);  // and every reply was carried up
    }
}

}  // namespace
