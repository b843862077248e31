#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "discovery/DiscoveryAgent.h"
#include "discovery/DiscoveryEngine.h"
#include "discovery/DiscoveryFactory.h"
#include "discovery/SubnetTable.h"
#include "entry/Exports.h"
#include "framework/ComponentFactory.h"
#include "framework/ComponentFactoryRegistry.h"
#include "os/Runnable.h"
#include "os/Thread.h"
#include "protocol/NcfComponent.h"
#include "support/AdapterReplies.h"
#include "support/InitializedPluginTest.h"
#include "support/LoopbackResponder.h"
#include "support/ThreadCount.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"

// Every datagram of these tests goes to 127.0.0.1 only.

namespace {

constexpr std::uint32_t kTooManySockets = 10024;  // WSAEMFILE

// An agent whose opening fails as it does when the process has no socket or thread left.
class ExhaustedAgent : public DiscoveryAgent {
public:
    using DiscoveryAgent::DiscoveryAgent;
    // Does not call the base version, so the pass ends with this status before any query can
    // leave.
    std::uint32_t doOpen() override { return kTooManySockets; }
};

// Builds the discovery chains of a run whose targets stand for loopback responders: the pass
// for target T goes to 127.0.0.1 at the port of T's responder, and the targets in `exhausted`
// get an agent that cannot open.
class LoopbackChainFactory : public ComponentFactory {
public:
    LoopbackChainFactory(std::map<std::uint32_t, std::uint16_t> ports, std::set<std::uint32_t> exhausted)
        : ports_(std::move(ports)), exhausted_(std::move(exhausted)) {}

    Component* create(Component* owner, const std::string&, const std::string& parameters) override {
        std::string broadcast;
        getTagValue(parameters, "BROADCASTADDRESS", broadcast);
        const std::uint32_t target = textToAddress(broadcast);
        const std::string loopback = makeSubnetText(LoopbackResponder::kLoopback, 0xFFFFFFFF, ports_[target]);
        auto top = std::make_unique<NcfComponent>();
        std::unique_ptr<DiscoveryAgent> bottom = exhausted_.count(target) != 0
                                                     ? std::make_unique<ExhaustedAgent>(loopback)
                                                     : std::make_unique<DiscoveryAgent>(loopback);
        ++live_;
        return linkChain(getName(), *owner, std::move(top), std::move(bottom));
    }
    void destroy(Component* top) override {
        destroyChain(top);
        --live_;
    }
    std::string getName() const override { return "discovery"; }
    int live() const { return live_; }

private:
    std::map<std::uint32_t, std::uint16_t> ports_;
    std::set<std::uint32_t> exhausted_;
    // A plain int without a lock, so the count is exact only while calls of create and destroy do
    // not overlap.
    int live_ = 0;
};

// Counts the process's threads every few milliseconds until stopped; keeps the highest count.
class ThreadSampler : public Runnable {
public:
    ThreadSampler() : thread_(this) { thread_.start(); }
    ~ThreadSampler() override {
        // The flag must fall before the wait, which has no time limit: the loop in run ends only
        // when it sees false.
        running_ = false;
        thread_.wait(0xFFFFFFFF);
    }
    std::uint32_t run() override {
        while (running_) {
            const std::size_t now = threadsOfThisProcess();
            if (now > highest_) highest_ = now;
            // Counted after the highest value is stored, so whoever sees three samples also sees a
            // highest value that includes them.
            ++samples_;
            ::Sleep(2);
        }
        return 0;
    }
    std::size_t highest() const { return highest_; }
    int samples() const { return samples_; }
    void forget() { highest_ = 0; }

private:
    std::atomic<bool> running_{true};
    std::atomic<std::size_t> highest_{0};
    std::atomic<int> samples_{0};
    // Declared last so that the flag and the counters are initialised before the constructor
    // starts the thread that uses them.
    Thread thread_;
};

// Loopback responders for `hosts` single hosts from 127.0.0.11 on, each answering with the
// two-port reply, and the RemoteSubnets text that names them.
struct LoopbackHosts {
    explicit LoopbackHosts(std::uint32_t hosts, int missedRequests = 0) {
        for (std::uint32_t i = 0; i < hosts; ++i) {
            const unsigned char* reply = replyvectors::kHostConfigFullName;
            // The length is taken from the named array, since sizeof on the pointer would give
            // only the size of a pointer.
            responders.push_back(std::make_unique<LoopbackResponder>(
                std::vector<LoopbackResponder::Datagram>{
                    LoopbackResponder::Datagram(reply, reply + sizeof replyvectors::kHostConfigFullName)},
                0, missedRequests));
            ports[kFirst + i] = responders.back()->port();
            remote += addressToText(kFirst + i) + ":255.255.255.255;";
        }
    }
    static constexpr std::uint32_t kFirst = 0x7F00000B;
    std::vector<std::unique_ptr<LoopbackResponder>> responders;
    std::map<std::uint32_t, std::uint16_t> ports;
    std::string remote;
};

class ParallelPass : public InitializedPluginTest {
protected:
    void SetUp() override {
        InitializedPluginTest::SetUp();
        DiscoveryEngine::setDiscoveryTimeout(400);
    }
};

TEST_F(ParallelPass, AChainThatCannotOpenLeavesTheOthersOfItsGroupSearching) {
    // Single hosts from 127.0.0.11 on, all in one group; the chains of some cannot open. A
    // group of twenty opens its chains on several threads at once.
    const struct {
        std::uint32_t hosts;
        std::set<std::uint32_t> exhausted;  // indexes
    } cases[] = {
        {4, {2}},
        {20, {2, 11, 19}},
    };
    const std::uint32_t first = 0x7F00000B;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hosts);
        std::vector<std::unique_ptr<LoopbackResponder>> responders;
        std::map<std::uint32_t, std::uint16_t> ports;
        std::set<std::uint32_t> exhausted;
        std::string remote;
        for (std::uint32_t i = 0; i < c.hosts; ++i) {
            const unsigned char* reply = replyvectors::kHostConfigFullName;
            responders.push_back(std::make_unique<LoopbackResponder>(std::vector<LoopbackResponder::Datagram>{
                LoopbackResponder::Datagram(reply, reply + sizeof replyvectors::kHostConfigFullName)}));
            ports[first + i] = responders.back()->port();
            // Turns the index into the address the factory looks up: index 2 becomes 127.0.0.13.
            if (c.exhausted.count(i) != 0) exhausted.insert(first + i);
            remote += addressToText(first + i) + ":255.255.255.255;";
        }
        LoopbackChainFactory factory(ports, exhausted);
        ComponentFactoryRegistry::getInstance()->registerFactory(factory);

        DiscoveryEngine engine;
        // The result is 0 although some chains fail, so a failed opening does not fail the run.
        EXPECT_EQ(engine.discover("<PARALLEL>" + std::to_string(c.hosts) + "</PARALLEL><RemoteSubnets>" + remote +
                                  "</RemoteSubnets>"),
                  0u);
        for (std::uint32_t i = 0; i < c.hosts; ++i) {
            SCOPED_TRACE(addressToText(first + i));
            const bool queried = c.exhausted.count(i) == 0;
            // A host whose chain failed gets no waiting time: discover has returned, so no query
            // for it is still to come.
            EXPECT_EQ(responders[i]->waitAnswered(queried ? 10000 : 0), queried);
            EXPECT_EQ(responders[i]->request().size(), queried ? 71u : 0u);
        }
        std::list<std::string> records;
        engine.enumerate(records, "");
        // Every responder sends the same reply, so the 3 answers of the first case and the 17 of
        // the second both come down to two records.
        EXPECT_EQ(records.size(), 2u);  // the two ports of the responders' one adapter
        EXPECT_EQ(factory.live(), 0);   // every chain destroyed, those that failed too
        ComponentFactoryRegistry::getInstance()->registerFactory(*DiscoveryFactory::getInstance());
    }
}

TEST_F(ParallelPass, AGroupIsReceivedOnOneThread) {
    const struct {
        const char* why;
        const char* parallel;
        std::uint32_t hosts;
    } cases[] = {
        {"passes one after another", "", 3},
        {"a group of forty", "<PARALLEL>40</PARALLEL>", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LoopbackHosts hosts(c.hosts);
        LoopbackChainFactory factory(hosts.ports, {});
        ComponentFactoryRegistry::getInstance()->registerFactory(factory);
        DiscoveryEngine engine;
        DiscoveryEngine::setDiscoveryTimeout(300);
        ThreadSampler sampler;
        // Waits up to five seconds for three samples, so that the baseline does not rest on a
        // single count.
        for (int waited = 0; waited < 5000 && sampler.samples() < 3; waited += 10) ::Sleep(10);
        const std::size_t before = sampler.highest();
        // More threads than hosts shows that the responders are already running and that the
        // snapshots work; a baseline taken too early would make the limit below meaningless.
        ASSERT_GT(before, c.hosts);
        // Drops the baseline's peak, so that the next reading covers only the time from here
        // through discover.
        sampler.forget();
        EXPECT_EQ(engine.discover(std::string(c.parallel) + "<RemoteSubnets>" + hosts.remote + "</RemoteSubnets>"), 0u);
        // One receiving thread besides those that were there; a thread per pass would be forty.
        EXPECT_LE(sampler.highest(), before + 1);
        for (const auto& responder : hosts.responders) EXPECT_TRUE(responder->waitAnswered(10000));
        std::list<std::string> records;
        engine.enumerate(records, "");
        EXPECT_EQ(records.size(), 2u);  // the two ports of the responders' one adapter
        ComponentFactoryRegistry::getInstance()->registerFactory(*DiscoveryFactory::getInstance());
    }
}

TEST_F(ParallelPass, RepeatedQueriesReachAnAdapterThatMissedTheFirst) {
    const struct {
        const char* text;
        // Requests each responder lets pass unanswered. Records appear only when more queries are
        // sent than are missed: three queries with two missed leave one that is answered.
        int missed;
        std::size_t records;
    } cases[] = {
        {"", 0, 2},
        {"", 1, 0},  // one query, and the adapter never saw it
        {"<QUERIES>2</QUERIES>", 1, 2},
        {"<QUERIES>3</QUERIES>", 2, 2},
        {"<QUERIES>3</QUERIES><PARALLEL>4</PARALLEL>", 2, 2},
        {"<QUERIES>2</QUERIES><RATE>50</RATE><PARALLEL>4</PARALLEL>", 1, 2},
        {"<QUERIES>2</QUERIES>", 0, 2},  // answers to several copies are stored once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " missed " + std::to_string(c.missed));
        LoopbackHosts hosts(3, c.missed);
        LoopbackChainFactory factory(hosts.ports, {});
        ComponentFactoryRegistry::getInstance()->registerFactory(factory);
        DiscoveryEngine engine;
        // Also 0 in the case where no adapter answers: finding nothing is not an error.
        EXPECT_EQ(engine.discover(std::string(c.text) + "<RemoteSubnets>" + hosts.remote + "</RemoteSubnets>"), 0u);
        std::list<std::string> records;
        engine.enumerate(records, "");
        EXPECT_EQ(records.size(), c.records);
        ComponentFactoryRegistry::getInstance()->registerFactory(*DiscoveryFactory::getInstance());
    }
}

TEST_F(ParallelPass, TheThreeHostCaseSendsThreeFirstQueriesAndNoCopy) {
    // One query a second, eight queries a pass, 400 ms each: a copy could only leave at the next
    // turn, a second after its first, long past half the time-out, so every copy is dropped and
    // the second host is asked a second after the first, not after the first's copies.
    LoopbackHosts hosts(3);
    LoopbackChainFactory factory(hosts.ports, {});
    ComponentFactoryRegistry::getInstance()->registerFactory(factory);
    DiscoveryEngine engine;
    EXPECT_EQ(engine.discover("<PARALLEL>3</PARALLEL><QUERIES>8</QUERIES><RATE>1</RATE><TIMEOUT>400</TIMEOUT>"
                              "<RemoteSubnets>" + hosts.remote + "</RemoteSubnets>"),
              0u);
    for (const auto& responder : hosts.responders) EXPECT_EQ(responder->requests(), 1);
    EXPECT_EQ(engine.lastRun().passes.firstQueries, 3u);
    EXPECT_EQ(engine.lastRun().passes.copies, 0u);
    EXPECT_EQ(engine.lastRun().passes.copiesDropped, 21u);
    std::list<std::string> records;
    engine.enumerate(records, "");
    EXPECT_EQ(records.size(), 2u);
    ComponentFactoryRegistry::getInstance()->registerFactory(*DiscoveryFactory::getInstance());
}

TEST_F(ParallelPass, EachPassListensOneTimeOutAfterItsOwnFirstQuery) {
    // Two passes at once, their queries a second apart, a time-out of a second: an answer 1.5 s
    // after the first pass's query comes after its end, though the second pass still listens.
    const struct {
        const char* why;
        std::uint32_t firstDelayMs;
        std::uint32_t secondDelayMs;
        bool firstFound;
        bool secondFound;
    } cases[] = {
        {"both answer early", 200, 200, true, true},
        {"the first answers after its own time-out", 1500, 200, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::uint32_t delays[] = {c.firstDelayMs, c.secondDelayMs};
        std::vector<std::unique_ptr<LoopbackResponder>> responders;
        std::map<std::uint32_t, std::uint16_t> ports;
        std::string remote;
        for (std::uint32_t i = 0; i < 2; ++i) {
            LoopbackResponder::Behaviour behaviour;
            behaviour.delayMs = delays[i];
            responders.push_back(std::make_unique<LoopbackResponder>(
                std::vector<LoopbackResponder::Datagram>{adapterreplies::replyOfAdapter(0, i)}, 0, 0, behaviour));
            ports[LoopbackHosts::kFirst + i] = responders.back()->port();
            remote += addressToText(LoopbackHosts::kFirst + i) + ":255.255.255.255;";
        }
        LoopbackChainFactory factory(ports, {});
        ComponentFactoryRegistry::getInstance()->registerFactory(factory);
        DiscoveryEngine engine;
        DiscoveryEngine::setDiscoveryTimeout(1000);
        EXPECT_EQ(engine.discover("<PARALLEL>2</PARALLEL><RATE>1</RATE><RemoteSubnets>" + remote + "</RemoteSubnets>"), 0u);
        ComponentFactoryRegistry::getInstance()->registerFactory(*DiscoveryFactory::getInstance());
        std::list<std::string> records;
        std::list<std::string> first;
        std::list<std::string> second;
        engine.enumerate(records, "");
        engine.enumerate(first, "<MACUAA>000400a11200</MACUAA>");
        engine.enumerate(second, "<MACUAA>000400a11280</MACUAA>");
        EXPECT_EQ(first.size(), c.firstFound ? 2u : 0u);
        EXPECT_EQ(second.size(), c.secondFound ? 2u : 0u);
        EXPECT_EQ(records.size(), first.size() + second.size());
    }
}

}  // namespace
