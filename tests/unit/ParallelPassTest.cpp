#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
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
#include "protocol/NcfComponent.h"
#include "support/LoopbackResponder.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"
#include "vectors/ReplyVectors.inc"

// Every datagram of these tests goes to 127.0.0.1 only.

namespace {

constexpr std::uint32_t kTooManySockets = 10024;  // WSAEMFILE

// An agent whose opening fails as it does when the process has no socket or thread left.
class ExhaustedAgent : public DiscoveryAgent {
public:
    using DiscoveryAgent::DiscoveryAgent;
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
        linkChain(getName(), *owner, *top, *bottom);
        bottom.release();
        ++live_;
        return top.release();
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
    int live_ = 0;
};

class ParallelPass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Initialize(), 0u);
        DiscoveryEngine::setDiscoveryTimeout(400);
    }
    void TearDown() override {
        if (ComponentFactoryRegistry* registry = ComponentFactoryRegistry::existingInstance()) {
            registry->registerFactory(*DiscoveryFactory::getInstance());
        }
        Uninitialize();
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
            if (c.exhausted.count(i) != 0) exhausted.insert(first + i);
            remote += addressToText(first + i) + ":255.255.255.255;";
        }
        LoopbackChainFactory factory(ports, exhausted);
        ComponentFactoryRegistry::getInstance()->registerFactory(factory);

        DiscoveryEngine engine;
        EXPECT_EQ(engine.discover("<PARALLEL>" + std::to_string(c.hosts) + "</PARALLEL><RemoteSubnets>" + remote +
                                  "</RemoteSubnets>"),
                  0u);
        for (std::uint32_t i = 0; i < c.hosts; ++i) {
            SCOPED_TRACE(addressToText(first + i));
            const bool queried = c.exhausted.count(i) == 0;
            EXPECT_EQ(responders[i]->waitAnswered(queried ? 10000 : 0), queried);
            EXPECT_EQ(responders[i]->request().size(), queried ? 71u : 0u);
        }
        std::list<std::string> records;
        engine.enumerate(records, "");
        EXPECT_EQ(records.size(), 2u);  // the two ports of the responders' one adapter
        EXPECT_EQ(factory.live(), 0);   // every chain destroyed, those that failed too
        ComponentFactoryRegistry::getInstance()->registerFactory(*DiscoveryFactory::getInstance());
    }
}

}  // namespace
