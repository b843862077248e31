#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "discovery/DiscoveryAgent.h"
#include "discovery/DiscoveryEngine.h"
#include "discovery/SubnetTable.h"
#include "entry/Exports.h"
#include "framework/ComponentLifecycle.h"
#include "net/ByteBuffer.h"
#include "net/WinSockException.h"
#include "text/TaggedText.h"
#include "settings/IpLibrary.h"
#include "support/LoopbackResponder.h"
#include "support/StraightforwardReply.h"
#include "support/ReplacedIpEntry.h"
#include "vectors/LoopbackRecords.h"
#include "vectors/ReplyVectors.inc"

namespace {

using Datagram = LoopbackResponder::Datagram;

// Deduces the length from the array type, so a reply vector keeps its zero bytes and needs no
// separate size.
template <std::size_t N>
Datagram datagramOf(const unsigned char (&bytes)[N]) {
    return Datagram(bytes, bytes + N);
}

std::string loopbackTarget(std::uint16_t port) { return makeSubnetText(LoopbackResponder::kLoopback, 0xFFFFFFFF, port); }

using loopbackrecords::kPort1;
using loopbackrecords::kPort2;

class DiscoveryPass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Initialize(), 0u);
        // Set through the class and not through one engine, so it also holds for engines that a
        // test makes itself. Setting it here again undoes the shorter value that one test leaves
        // behind.
        DiscoveryEngine::setDiscoveryTimeout(400);
    }
    void TearDown() override { Uninitialize(); }

    // Copies the list into a vector in its order, so a comparison checks the order of the records
    // as well as their text.
    std::vector<std::string> found() {
        std::list<std::string> records;
        engine.enumerate(records, "");
        return std::vector<std::string>(records.begin(), records.end());
    }

    // A new fixture object is made for each test, so no record carries over from one test to the
    // next.
    DiscoveryEngine engine;
};

TEST_F(DiscoveryPass, AnswerBecomesOneRecordPerPortInKeyOrder) {
    LoopbackResponder responder({datagramOf(replyvectors::kHostConfigFullName)});
    engine.runPass(loopbackTarget(responder.port()));
    EXPECT_EQ(found(), (std::vector<std::string>{kPort1, kPort2}));
    // ASSERT and not EXPECT: the next line indexes into the request, which must be long enough for
    // that.
    ASSERT_EQ(responder.request().size(), 71u);  // the query went to the pass's target
    EXPECT_EQ(responder.request()[5], 2);        // with two questions
}

// kHostConfigFullName with the last four of the twelve digits of its MACUAA text replaced by
// those of `number`.
Datagram replyOfAdapter(unsigned number) {
    Datagram reply = datagramOf(replyvectors::kHostConfigFullName);
    const std::string key = "MACUAA ";
    const auto at = std::search(reply.begin(), reply.end(), key.begin(), key.end());
    const std::size_t last = static_cast<std::size_t>(at - reply.begin()) + key.size() + 11;
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned digit = 0; digit < 4; ++digit) reply[last - digit] = kDigits[(number >> (4 * digit)) & 0xF];
    return reply;
}

// The MACUAA value of the records that the reply gives.
std::string macuaaOf(const Datagram& reply) {
    const ByteBuffer received(reply.data(), static_cast<std::uint32_t>(reply.size()));
    std::list<std::string> lines = straightforward::decodeReply(received);
    std::list<std::string> records;
    straightforward::buildReplyRecords(lines, LoopbackResponder::kLoopback, LoopbackResponder::kLoopback, records);
    std::string mac;
    getTagValue(records.front(), "MACUAA", mac);
    return mac;
}

TEST_F(DiscoveryPass, OneAddressAddsAtMostSixtyFourAdapters) {
    const struct {
        const char* why;
        unsigned adapters;
        unsigned repeats;  // the replies of every adapter sent this many times, in turn
        unsigned stored;   // the first adapters to answer
    } cases[] = {
        {"within the limit", 20, 1, 20},
        {"the limit met exactly", 64, 1, 64},
        {"beyond it: the first 64 adapters to answer", 70, 1, 64},
        {"copies of the first 64 make no room for the others", 70, 2, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<Datagram> answers;
        for (unsigned repeat = 0; repeat < c.repeats; ++repeat) {
            for (unsigned adapter = 0; adapter < c.adapters; ++adapter) answers.push_back(replyOfAdapter(adapter));
        }
        DiscoveryEngine pass;
        {
            LoopbackResponder responder(answers);
            pass.runPass(loopbackTarget(responder.port()));
        }
        std::list<std::string> records;
        pass.enumerate(records, "");
        std::set<std::string> found;
        for (const std::string& record : records) {
            std::string mac;
            getTagValue(record, "MACUAA", mac);
            found.insert(mac);
        }
        std::set<std::string> first;
        for (unsigned adapter = 0; adapter < c.stored; ++adapter) first.insert(macuaaOf(replyOfAdapter(adapter)));
        EXPECT_EQ(first.size(), c.stored);  // the replies do name different adapters
        EXPECT_EQ(found, first);
        EXPECT_EQ(records.size(), 2u * c.stored);  // two ports each
    }
}

TEST_F(DiscoveryPass, OversizedAndEmptyDatagramsLoseNoLaterReply) {
    // The usable reply comes last, so both records appear only if the receiving outlives the two
    // datagrams before it.
    LoopbackResponder responder({Datagram(9000, 0xC0), Datagram(), datagramOf(replyvectors::kHostConfigFullName)});
    engine.runPass(loopbackTarget(responder.port()));
    EXPECT_EQ(found(), (std::vector<std::string>{kPort1, kPort2}));
}

// The receive of the pass's socket fails once with an ICMP report, as Windows makes it fail after
// a datagram of the socket drew one (Wine reports neither). The responder's socket, bound to
// loopback, is left alone.
struct IcmpReport {
    using RecvFrom = decltype(IpLibrary::recvfrom);
    // The entry that was in the table before the replacement; calls that are not made to fail go
    // on to it.
    static inline RecvFrom systemRecvFrom = nullptr;
    // The error code for the next receive to report, or 0 for none. It is atomic because the
    // test's thread sets it and a receiving thread takes it.
    static inline std::atomic<int> pending{0};
    static inline std::atomic<int> reported{0};

    // Tells the responder's socket from the pass's by its local address. A socket whose address
    // cannot be read counts as not bound to loopback.
    static bool boundToLoopback(SOCKET s) {
        SocketAddress local;
        int length = local.length();
        return IpLibrary::getInstance()->getsockname(s, local.bytes(), &length) == 0 &&
               local.address() == LoopbackResponder::kLoopback;
    }
    static int WSAAPI recvfrom(SOCKET s, char* bytes, int length, int flags, sockaddr* from, int* fromLength) {
        if (!boundToLoopback(s)) {
            // The exchange reads and clears the code in one step, so a single receive fails even
            // if several threads arrive together. The next call finds 0 and reaches the system's
            // function.
            if (const int code = pending.exchange(0)) {
                ++reported;
                // The caller asks for the error after seeing SOCKET_ERROR, so the code has to be
                // in place before the return.
                setLastSocketError(code);
                return SOCKET_ERROR;
            }
        }
        return systemRecvFrom(s, bytes, length, flags, from, fromLength);
    }
};

TEST_F(DiscoveryPass, AnIcmpReportOnTheReceiveLosesNoLaterReply) {
    const struct {
        const char* report;
        int code;
    } cases[] = {
        {"port unreachable: WSAECONNRESET", 10054},
        {"TTL exceeded: WSAENETRESET", 10052},
    };
    // Put in before the responder's thread and the pass's thread exist, back after both are gone.
    ReplacedIpEntry<IcmpReport::RecvFrom> receive(&IpLibrary::recvfrom, &IcmpReport::recvfrom);
    // Needed before the first receive, since the replacement forwards through this pointer and
    // would otherwise call null.
    IcmpReport::systemRecvFrom = receive.previous();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // Armed before the pass starts, so that its first receive meets the error.
        IcmpReport::pending = c.code;
        IcmpReport::reported = 0;
        DiscoveryEngine pass;  // a table of found adapters of this row's own
        {
            LoopbackResponder responder({datagramOf(replyvectors::kHostConfigFullName)});
            pass.runPass(loopbackTarget(responder.port()));
        }
        // Exactly one report shows that the failure really happened; without this check the row
        // could pass with the error never raised.
        EXPECT_EQ(IcmpReport::reported.load(), 1);
        std::list<std::string> records;
        pass.enumerate(records, "");
        EXPECT_EQ(std::vector<std::string>(records.begin(), records.end()), (std::vector<std::string>{kPort1, kPort2}));
    }
}

TEST_F(DiscoveryPass, TargetThatDoesNotAnswerAddsNothing) {
    UdpSocket unused;  // a port with nobody reading it
    // Port 0 lets the system choose a free port. The number is read before the close, as a closed
    // socket has no address left to ask for.
    unused.bind(SocketAddress(LoopbackResponder::kLoopback, 0));
    const std::uint16_t port = unused.getLocalPort();
    unused.close();
    engine.runPass(loopbackTarget(port));
    EXPECT_TRUE(found().empty());
}

TEST_F(DiscoveryPass, WithoutTheDiscoveryFactoryThePassIsSkipped) {
    // Undoes the fixture's Initialize before the pass. TearDown calls Uninitialize a second time,
    // so that call has to be harmless when nothing is initialized.
    Uninitialize();
    LoopbackResponder responder({datagramOf(replyvectors::kHostConfigFullName)});
    engine.runPass(loopbackTarget(responder.port()));
    EXPECT_TRUE(found().empty());
    // A wait of 0 asks for the present state without blocking; the pass has already returned.
    EXPECT_FALSE(responder.waitAnswered(0));  // nothing was sent
}

// An engine whose reading of the local interfaces fails as it does when the socket library
// cannot be loaded or started.
class EngineWithoutInterfaces : public DiscoveryEngine {
protected:
    // 10091 is WSASYSNOTREADY, the code for a network subsystem that is not ready.
    void readLocalSubnets(SubnetTable&) override { throw WinSockException("IpLibrary", 10091, std::string(), 0); }
};

TEST_F(DiscoveryPass, UnreadableInterfacesSearchTheRemoteSubnetsAndKeepNoEarlierRecord) {
    EngineWithoutInterfaces failing;
    {
        LoopbackResponder responder({datagramOf(replyvectors::kHostConfigFullName)});
        failing.runPass(loopbackTarget(responder.port()));
    }
    std::list<std::string> earlier;
    failing.enumerate(earlier, "");
    // Two records must be there beforehand, or the empty lists below would prove nothing about
    // clearing.
    ASSERT_EQ(earlier.size(), 2u);

    // 127.0.0.2 has no responder: the remote pass finds nothing, and nothing earlier is left.
    DiscoveryEngine::setDiscoveryTimeout(50);
    // The first row has a remote subnet to search, so its address is the one target although the
    // local subnets failed. The second has neither, so the target list is empty.
    const struct {
        const char* text;
        std::vector<std::uint32_t> targets;
    } cases[] = {
        {"<LocalSubnets>1</LocalSubnets><RemoteSubnets>127.0.0.2:255.255.255.255;</RemoteSubnets>", {0x7F000002}},
        {"", {}},  // the default text: local subnets only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The failed reading of the interfaces does not reach the caller: discover still returns
        // 0.
        EXPECT_EQ(failing.discover(c.text), 0u);
        EXPECT_EQ(failing.subnets().targets(), c.targets);
        std::list<std::string> records;
        failing.enumerate(records, "");
        EXPECT_TRUE(records.empty());
    }
}

TEST(DiscoveryAgent, QueuesDatagramsInOrderOfArrivalUntilClosed) {
    const Datagram first = datagramOf(replyvectors::kHostConfigFullName);
    const Datagram second = datagramOf(replyvectors::kLongString);
    const Datagram third = datagramOf(replyvectors::kOtherOwnersFirst);
    LoopbackResponder responder({first, Datagram(9000, 0), second, third});
    DiscoveryAgent agent(loopbackTarget(responder.port()));
    ASSERT_EQ(openComponent(agent), 0u);
    ByteBuffer query(std::string("hello"));
    agent.send(query);
    EXPECT_EQ(query.getErrorCode(), 0u);
    EXPECT_EQ(query.getAuxCode(), 5u);
    ASSERT_TRUE(responder.waitAnswered(10000));
    ::Sleep(200);  // loopback delivery of the answers already sent
    EXPECT_EQ(closeComponent(agent), 0u);
    EXPECT_EQ(agent.queuedReplies(), 3u);
    EXPECT_EQ(agent.queuedBytes(), first.size() + second.size() + third.size());

    // After the close nothing more is received.
    ByteBuffer late(std::string("late"));
    agent.send(late);
    EXPECT_NE(late.getErrorCode(), 0u);
}

TEST(DiscoveryAgent, KeepsWithinItsBoundAndGoesOnReceiving) {
    const Datagram reply = datagramOf(replyvectors::kHostConfigFullName);  // 144 bytes
    const struct {
        const char* why;
        ReplyQueue::Limits limits;
        std::size_t answers;
        std::size_t kept;
    } cases[] = {
        {"count", {5, 1u << 20}, 12, 5},
        {"bytes", {100, 300}, 12, 2},
        {"both far away", {100, 1u << 20}, 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Answers beyond the bound count as dropped only when receiving went on past it.
        std::vector<Datagram> answers(c.answers, reply);
        LoopbackResponder responder(answers);
        DiscoveryAgent agent(loopbackTarget(responder.port()), c.limits);
        ASSERT_EQ(openComponent(agent), 0u);
        ByteBuffer query(std::string("hello"));
        agent.send(query);
        ASSERT_TRUE(responder.waitAnswered(10000));
        for (int waited = 0; waited < 100 && agent.queuedReplies() + agent.droppedReplies() < c.answers; ++waited) {
            ::Sleep(50);
        }
        EXPECT_EQ(closeComponent(agent), 0u);
        EXPECT_EQ(agent.queuedReplies(), c.kept);
        EXPECT_EQ(agent.queuedBytes(), c.kept * reply.size());
        EXPECT_EQ(agent.droppedReplies(), c.answers - c.kept);
        // One sender: nothing of its own is displaced for itself.
        EXPECT_EQ(agent.passCounts().refused, c.answers - c.kept);
        EXPECT_EQ(agent.passCounts().displaced, 0u);
    }
}

// A datagram that holds no TXT answer for either service could give no record: it takes no
// room in the pass, however many come, and is counted.
TEST(DiscoveryAgent, ADatagramWithoutAServiceAnswerTakesNoRoom) {
    const Datagram reply = datagramOf(replyvectors::kHostConfigFullName);
    const Datagram header(reply.begin(), reply.begin() + 12);
    Datagram otherService = reply;
    otherService[17] = 'X';  // "_Xost-config"
    const struct {
        const char* why;
        std::vector<Datagram> answers;
        std::size_t kept;
        std::size_t junk;
    } cases[] = {
        {"one byte, eleven bytes, a header alone",
         {Datagram(1, 0), Datagram(reply.begin(), reply.begin() + 11), header, reply}, 1, 3},
        {"another service's TXT, a reply cut short",
         {otherService, Datagram(reply.begin(), reply.end() - 1), reply, reply}, 2, 2},
        // Bound to two datagrams: a flood of datagrams without an answer leaves the room to the
        // replies after it.
        {"more junk than the room holds", {Datagram(40, 0), Datagram(40, 0), Datagram(40, 0), reply, reply}, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LoopbackResponder responder(c.answers);
        DiscoveryAgent agent(loopbackTarget(responder.port()), ReplyQueue::Limits{2, 1u << 20});
        ASSERT_EQ(openComponent(agent), 0u);
        ByteBuffer query(std::string("hello"));
        agent.send(query);
        ASSERT_TRUE(responder.waitAnswered(10000));
        for (int waited = 0; waited < 100 && agent.queuedReplies() + agent.passCounts().junk < c.answers.size();
             ++waited) {
            ::Sleep(50);
        }
        EXPECT_EQ(closeComponent(agent), 0u);
        EXPECT_EQ(agent.queuedReplies(), c.kept);
        EXPECT_EQ(agent.passCounts().junk, c.junk);
        EXPECT_EQ(agent.droppedReplies(), 0u);
    }
}

TEST(DiscoveryAgent, ReadsItsTargetFromTheSubnetText) {
    const struct {
        const char* text;
        std::uint32_t target;
        std::uint16_t port;
        std::uint32_t subnet;
    } cases[] = {
        {"<BROADCASTADDRESS>192.168.1.255</BROADCASTADDRESS><IPNETMASK>255.255.255.0</IPNETMASK><IPPORT>5353</IPPORT>",
         0xC0A801FF, 5353, 0xC0A80100},
        {"<BROADCASTADDRESS>10.1.2.3</BROADCASTADDRESS>", 0x0A010203, 0, 0x0A010203},  // no port, no mask
        {"<BROADCASTADDRESS>10.1.2.3</BROADCASTADDRESS><IPPORT>x</IPPORT>", 0x0A010203, 0, 0x0A010203},
        {"", 0xFFFFFFFF, 0, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DiscoveryAgent agent(c.text);
        EXPECT_EQ(agent.target().address(), c.target);
        EXPECT_EQ(agent.target().port(), c.port);
        EXPECT_EQ(agent.subnet().address(), c.subnet);
    }
}

TEST(DiscoveryAgent, SendWhileClosedLeavesAnErrorAndRaisesNothing) {
    // The agent is never opened here, so the send has no socket to use and must report through the
    // packet instead of throwing.
    DiscoveryAgent agent(loopbackTarget(9));
    ByteBuffer packet(std::string("x"));
    agent.send(packet);
    EXPECT_NE(packet.getErrorCode(), 0u);
}

}  // namespace
