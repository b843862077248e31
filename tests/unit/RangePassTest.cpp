#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "discovery/DiscoveryAgent.h"
#include "discovery/DiscoveryEngine.h"
#include "discovery/DiscoveryFactory.h"
#include "discovery/SubnetTable.h"
#include "entry/Exports.h"
#include "framework/ComponentFactory.h"
#include "framework/ComponentFactoryRegistry.h"
#include "net/Exception.h"
#include "os/Runnable.h"
#include "os/Thread.h"
#include "protocol/NcfComponent.h"
#include "support/AdapterReplies.h"
#include "support/InitializedPluginTest.h"
#include "support/LoopbackResponder.h"
#include "support/ThreadCount.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"

// Every datagram of these tests goes to 127.0.0.0/8 only.

namespace {

using Datagram = LoopbackResponder::Datagram;

using adapterreplies::everyReply;

// A stand-in on loopback, and where a search asks each host of a range: the stand-in's port for
// `answering`, port 9 (where nothing listens) for every other host. Under Wine a socket bound to
// a loopback address other than 127.0.0.1 is bound to every address, and answers from
// 127.0.0.1: the one host that answers a range in these tests is 127.0.0.1 itself.
struct LoopbackHost {
    LoopbackHost(std::uint32_t answeringHost, std::uint32_t listenOn)
        : answering(answeringHost),
          responder(everyReply(), 0, 0, LoopbackResponder::Behaviour{listenOn, 0, 0}) {}
    RangeSockets::PortOf ports() const {
        return [this](std::uint32_t host) { return host == answering ? responder.port() : std::uint16_t{9}; };
    }
    std::uint32_t answering;
    LoopbackResponder responder;
};

constexpr std::uint32_t kLoopbackHost = 0x7F000001;

// The "discovery" chains of the subnet table, aimed at the port of the tests' responders: the
// subnet text keeps its target and mask, so the records are those of the real chain of the
// target.
class PortChainFactory : public ComponentFactory {
public:
    explicit PortChainFactory(RangeSockets::PortOf portOf) : portOf_(std::move(portOf)) {}
    Component* create(Component* owner, const std::string&, const std::string& parameters) override {
        const std::uint32_t target = textToAddress(tagValue(parameters, "BROADCASTADDRESS"));
        const std::string text =
            makeSubnetText(target, textToAddress(tagValue(parameters, "IPNETMASK")), portOf_(target));
        return linkChain(getName(), *owner, std::make_unique<NcfComponent>(), std::make_unique<DiscoveryAgent>(text));
    }
    void destroy(Component* top) override { destroyChain(top); }
    std::string getName() const override { return "discovery"; }

private:
    RangeSockets::PortOf portOf_;
};

// The most handles and threads of this process while it runs, sampled every few milliseconds.
class ProcessSampler : public Runnable {
public:
    ProcessSampler() : thread_(this) { thread_.start(); }
    ~ProcessSampler() override {
        running_ = false;
        thread_.wait(0xFFFFFFFF);
    }
    std::uint32_t run() override {
        while (running_) {
            DWORD handles = 0;
            ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
            mostHandles_ = std::max<std::uint32_t>(mostHandles_, handles);
            mostThreads_ = std::max<std::size_t>(mostThreads_, threadsOfThisProcess());
            ++samples_;
            ::Sleep(2);
        }
        return 0;
    }
    void waitSamples(int count) {
        const int until = samples_ + count;
        for (int waited = 0; waited < 5000 && samples_ < until; waited += 5) ::Sleep(5);
    }
    void forget() {
        mostHandles_ = 0;
        mostThreads_ = 0;
    }
    std::uint32_t mostHandles() const { return mostHandles_; }
    std::size_t mostThreads() const { return mostThreads_; }

private:
    std::atomic<bool> running_{true};
    std::atomic<std::uint32_t> mostHandles_{0};
    std::atomic<std::size_t> mostThreads_{0};
    std::atomic<int> samples_{0};
    Thread thread_;
};

class RangePass : public InitializedPluginTest {
protected:
    std::vector<std::string> found(const DiscoveryEngine& engine) {
        std::list<std::string> records;
        engine.enumerate(records, "");
        return std::vector<std::string>(records.begin(), records.end());
    }
};

TEST_F(RangePass, RangeHostsGiveTheRecordsOfChainsOfTheirOwn) {
    // The same hosts searched twice: as hosts of a SWEEP range (light passes on shared sockets)
    // and as RemoteSubnets entries HOST:MASK with UNICAST (a chain each); the records must be
    // the same, in the same order. 127.0.0.1 answers with every reply vector as an adapter's own,
    // the other hosts not at all.
    const struct {
        const char* why;
        const char* sweep;
        const char* mask;
        std::uint32_t hosts;  // from 127.0.0.1
        const char* more;
        int queries;  // each host is asked
    } cases[] = {
        {"fourteen hosts of a /28", "127.0.0.0/28", "255.255.255.240", 14, "", 1},
        {"one host of its own", "127.0.0.1", "255.255.255.255", 1, "", 1},
        {"with copies, paced, side by side", "127.0.0.1-127.0.0.12:255.255.255.0", "255.255.255.0", 12,
         "<QUERIES>3</QUERIES><RATE>500</RATE><PARALLEL>8</PARALLEL>", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string timeout = "<TIMEOUT>300</TIMEOUT>";
        LoopbackHost host(kLoopbackHost, kLoopbackHost);
        DiscoveryEngine swept;
        swept.setRangePorts(host.ports());
        EXPECT_EQ(swept.discover(std::string("<SWEEP>") + c.sweep + "</SWEEP>" + timeout + c.more), 0u);
        const std::vector<std::string> fromRange = found(swept);
        EXPECT_EQ(swept.lastRun().passes.opened, c.hosts);
        EXPECT_EQ(swept.lastRun().strayDatagrams, 0u);
        EXPECT_EQ(host.responder.requests(), c.queries);

        LoopbackHost again(kLoopbackHost, kLoopbackHost);
        PortChainFactory factory(again.ports());
        ComponentFactoryRegistry::getInstance()->registerFactory(factory);
        std::string remote;
        for (std::uint32_t i = 0; i < c.hosts; ++i) remote += addressToText(kLoopbackHost + i) + ":" + c.mask + ";";
        DiscoveryEngine chained;
        EXPECT_EQ(chained.discover("<UNICAST>1</UNICAST><RemoteSubnets>" + remote + "</RemoteSubnets>" + timeout + c.more),
                  0u);
        ComponentFactoryRegistry::getInstance()->registerFactory(*DiscoveryFactory::getInstance());

        // The ports of the adapters whose replies give records (the others' give none), one of
        // them read after the questions its reply repeats.
        EXPECT_EQ(fromRange.size(), 4u);
        EXPECT_EQ(fromRange, found(chained));
    }
}

TEST_F(RangePass, ADatagramFromAnAddressNoPassAskedIsDroppedAndCounted) {
    // The stand-in listens on every address; asked at 127.0.0.3 it answers from 127.0.0.1,
    // which no pass of 127.0.0.2-127.0.0.4 asked, as an adapter may answer from another address.
    const struct {
        const char* why;
        std::uint32_t asked;
        const char* sweep;
        std::uint64_t strays;
        bool found;
    } cases[] = {
        {"it answers from the address asked", kLoopbackHost, "127.0.0.1-127.0.0.4", 0, true},
        {"it answers from another address", kLoopbackHost + 2, "127.0.0.2-127.0.0.4", adapterreplies::kVectors, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LoopbackHost host(c.asked, 0);
        DiscoveryEngine engine;
        engine.setRangePorts(host.ports());
        EXPECT_EQ(engine.discover(std::string("<SWEEP>") + c.sweep + "</SWEEP><TIMEOUT>500</TIMEOUT>"), 0u);
        EXPECT_EQ(host.responder.requests(), 1);
        EXPECT_EQ(engine.lastRun().strayDatagrams, c.strays);
        EXPECT_EQ(found(engine).empty(), !c.found);
    }
}

TEST_F(RangePass, ASweepHoldsAFewSocketsAndOneReceivingThreadWhateverItsSize) {
    // 1,022 hosts of 127.1.0.0/22, where nothing listens, all open at once: a socket per pass
    // would be a thousand handles more.
    ProcessSampler sampler;
    sampler.waitSamples(3);
    const std::uint32_t handlesBefore = sampler.mostHandles();
    const std::size_t threadsBefore = sampler.mostThreads();
    sampler.forget();
    DiscoveryEngine engine;
    engine.setRangePorts([](std::uint32_t) { return std::uint16_t{9}; });
    EXPECT_EQ(engine.discover("<SWEEP>127.1.0.0/22</SWEEP><RATE>1000000</RATE><TIMEOUT>600</TIMEOUT>"), 0u);
    sampler.waitSamples(1);
    EXPECT_EQ(engine.lastRun().passes.opened, 1022u);
    EXPECT_EQ(engine.lastRun().passes.mostOpen, 1022u);
    // Its range sockets, the receiver's wake-up socket and thread, the clock's timer: a few.
    EXPECT_LE(sampler.mostHandles(), handlesBefore + 24) << "handles before the run: " << handlesBefore;
    EXPECT_LE(sampler.mostThreads(), threadsBefore + 1);
}

}  // namespace
