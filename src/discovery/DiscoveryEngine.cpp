#include "discovery/DiscoveryEngine.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "discovery/DiscoveryParameters.h"
#include "discovery/DiscoveryPort.h"
#include "discovery/DiscoveryRequestVisitor.h"
#include "discovery/LocalInterfaces.h"
#include "discovery/ReceiveStopVisitor.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/ReplyCollectionVisitor.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/ComponentLifecycle.h"
#include "framework/PluginVisitor.h"
#include "net/Exception.h"
#include "os/LazySingleton.h"
#include "os/Runnable.h"
#include "os/Thread.h"
#include "text/TaggedText.h"
#include "text/TextBuilder.h"

namespace {

LazySingleton<DiscoveryEngine> theEngine;

// Survives Uninitialize: a time-out once set stays in force until the library is unloaded.
std::atomic<std::uint32_t> theDiscoveryTimeout{2000};

// The chain of one pass: closed if it was opened and destroyed by its factory when the pass
// ends, also when an exception leaves the pass half way.
class PassChain {
public:
    PassChain(ComponentFactoryRegistry& registry, Component* top) : registry_(registry), top_(top), open_(false) {}
    ~PassChain() {
        close();
        registry_.destroy(top_);
    }
    PassChain(const PassChain&) = delete;
    PassChain& operator=(const PassChain&) = delete;

    // True when the chain is open: its agent has a socket and a receiving thread.
    bool open() {
        open_ = true;
        return openComponent(*top_) == 0;
    }
    void close() {
        if (!open_) return;
        open_ = false;
        closeComponent(*top_);
    }
    void send(Visitor& visitor, Component& sender) {
        visitor.setPrevious(&sender);
        top_->accept(visitor);
    }

private:
    ComponentFactoryRegistry& registry_;
    Component* top_;
    bool open_;
};

// Opens a share of a group's chains on a thread of its own. Starting a receiving thread is the
// slow part of opening a chain (about a millisecond under Wine), and starting them side by side
// keeps a group of many passes close to one time-out.
class ChainOpener : public Runnable {
public:
    ChainOpener(std::vector<std::unique_ptr<PassChain>>& chains, std::vector<std::uint8_t>& opened, std::size_t first,
                std::size_t step)
        : chains_(chains), opened_(opened), first_(first), step_(step) {}

    std::uint32_t run() override {
        for (std::size_t at = first_; at < chains_.size(); at += step_) {
            try {
                opened_[at] = chains_[at]->open() ? 1 : 0;
            } catch (...) {
                opened_[at] = 0;
            }
        }
        return 0;
    }

private:
    std::vector<std::unique_ptr<PassChain>>& chains_;
    std::vector<std::uint8_t>& opened_;
    std::size_t first_;
    std::size_t step_;
};

// Chains per opening thread, and the most opening threads of one group.
constexpr std::size_t kChainsPerOpener = 8;
constexpr std::size_t kMaxOpeners = 8;

// Opens every chain; one flag per chain, 1 for open. Small groups open on the caller's thread;
// larger ones on a few threads at once, and what a thread that cannot start would have opened
// is opened here.
std::vector<std::uint8_t> openAll(std::vector<std::unique_ptr<PassChain>>& chains) {
    std::vector<std::uint8_t> opened(chains.size(), 0);
    const std::size_t openers = std::min(kMaxOpeners, chains.size() / kChainsPerOpener);
    if (openers < 2) {
        ChainOpener(chains, opened, 0, 1).run();
        return opened;
    }
    std::vector<std::unique_ptr<ChainOpener>> work;
    std::vector<std::unique_ptr<Thread>> threads;
    for (std::size_t first = 0; first < openers; ++first) {
        work.push_back(std::make_unique<ChainOpener>(chains, opened, first, openers));
        try {
            auto thread = std::make_unique<Thread>(work.back().get());
            thread->start();
            threads.push_back(std::move(thread));
        } catch (...) {
            work.back()->run();
        }
    }
    for (const auto& thread : threads) thread->wait(0xFFFFFFFF);
    return opened;
}

}  // namespace

DiscoveryEngine::DiscoveryEngine() : unicast_(false) {}

DiscoveryEngine* DiscoveryEngine::getInstance() { return theEngine.get(); }

void DiscoveryEngine::destroyInstance() { theEngine.destroy(); }

DiscoveryEngine::~DiscoveryEngine() = default;

std::uint32_t DiscoveryEngine::discoveryTimeout() { return theDiscoveryTimeout.load(); }

void DiscoveryEngine::setDiscoveryTimeout(std::uint32_t milliseconds) { theDiscoveryTimeout.store(milliseconds); }

std::uint32_t DiscoveryEngine::discover(const std::string& parameters) {
    const DiscoveryParameters switches = readDiscoveryParameters(parameters);
    unicast_ = switches.unicast;
    if (switches.replacesTimeout) setDiscoveryTimeout(switches.timeout);

    // Emptied first, so that no way out of the run leaves an earlier run's records behind.
    found_.clear();
    subnets_.clear();
    if (switches.localSubnets) addLocalSubnets();
    addRemoteSubnets(switches.remoteSubnets);

    const std::vector<std::uint32_t> targets = subnets_.targets();
    if (switches.parallel < 2) {
        for (const std::uint32_t target : targets) runPass(subnets_.textOf(target));
        return 0;
    }
    for (std::size_t first = 0; first < targets.size(); first += switches.parallel) {
        const std::size_t end = std::min(targets.size(), first + switches.parallel);
        std::vector<std::string> group;
        for (std::size_t at = first; at < end; ++at) group.push_back(subnets_.textOf(targets[at]));
        runGroup(group);
    }
    return 0;
}

void DiscoveryEngine::runGroup(const std::vector<std::string>& subnetTexts) {
    ComponentFactoryRegistry* registry = ComponentFactoryRegistry::getInstance();
    if (registry == nullptr) return;
    // In the order of the texts (ascending targets), and each destroyed with its pass.
    std::vector<std::unique_ptr<PassChain>> chains;
    chains.reserve(subnetTexts.size());
    for (const std::string& subnetText : subnetTexts) {
        if (Component* top = registry->create(this, "discovery", subnetText)) {
            chains.push_back(std::make_unique<PassChain>(*registry, top));
        }
    }
    // A chain that cannot open (sockets or threads used up) ends that subnet's pass alone.
    const std::vector<std::uint8_t> opened = openAll(chains);
    for (std::size_t at = chains.size(); at-- > 0;) {
        if (!opened[at]) chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (chains.empty()) return;
    for (const auto& chain : chains) {
        DiscoveryRequestVisitor request;
        chain->send(request, *this);
    }

    ::Sleep(discoveryTimeout());  // the last query's whole time-out, so every one's
    // Every receiving thread is told to stop before the first is joined: they end side by side.
    for (const auto& chain : chains) {
        ReceiveStopVisitor stop;
        chain->send(stop, *this);
    }
    for (const auto& chain : chains) chain->close();

    // Stored in the order of a sequential run, so that the same replies keep the same records.
    for (auto& chain : chains) {
        ReplyCollectionVisitor collection;
        chain->send(collection, *this);
        chain.reset();
    }
}

void DiscoveryEngine::runPass(const std::string& subnetText) {
    ComponentFactoryRegistry* registry = ComponentFactoryRegistry::getInstance();
    if (registry == nullptr) return;
    Component* top = registry->create(this, "discovery", subnetText);
    if (top == nullptr) return;
    PassChain chain(*registry, top);

    chain.open();
    DiscoveryRequestVisitor request;
    chain.send(request, *this);
    ::Sleep(discoveryTimeout());
    chain.close();  // datagrams arriving from here on are lost

    ReplyCollectionVisitor collection;
    chain.send(collection, *this);
}

bool DiscoveryEngine::findAdapter(std::string& record) {
    found_.clear();
    std::string broadcast;
    std::string netmask;
    std::string mac;
    getTagValue(record, "BROADCASTADDRESS", broadcast);
    getTagValue(record, "IPNETMASK", netmask);
    getTagValue(record, "MACUAA", mac);
    std::string subnetText;
    setTagValue(subnetText, "BROADCASTADDRESS", broadcast);
    setTagValue(subnetText, "IPNETMASK", netmask);
    setTagValue(subnetText, "IPPORT", TextBuilder("").appendDecimal(kDiscoveryPort).str());
    runPass(subnetText);

    std::list<std::string> matches;
    if (enumerate(matches, makeElement("MACUAA", mac)) != 0 || matches.empty()) return false;
    record = matches.front();
    return true;
}

std::uint32_t DiscoveryEngine::enumerate(std::list<std::string>& records, const std::string& filter) const {
    found_.enumerate(records, filter);
    return 0;
}

std::uint32_t DiscoveryEngine::enumerate(std::vector<const std::string*>& records, const std::string& filter) const {
    found_.enumerate(records, filter);
    return 0;
}

void DiscoveryEngine::accept(Visitor& visitor) {
    PluginVisitor* response = dynamic_cast<PluginVisitor*>(&visitor);
    if (response == nullptr) return;
    // The trip ends here: the records move into the table instead of being copied twice.
    for (std::string& record : response->texts()) found_.store(std::move(record));
    response->texts().clear();
}

void DiscoveryEngine::receive(ByteBuffer&) {}

void DiscoveryEngine::addLocalSubnets() {
    SubnetTable local;
    try {
        readLocalSubnets(local);
    } catch (const Exception&) {
        return;  // interfaces that cannot be read give no local subnet; the run goes on
    }
    subnets_.addAll(local);
}

void DiscoveryEngine::readLocalSubnets(SubnetTable& into) {
    LocalInterfaces interfaces;
    const std::uint16_t count = interfaces.count();
    for (std::uint16_t index = 0; index < count; ++index) {
        std::uint32_t broadcast = 0;
        std::uint32_t netmask = 0;
        if (interfaces.getBroadcast(index, broadcast) && interfaces.getNetmask(index, netmask)) {
            into.addSubnet(broadcast, netmask, kDiscoveryPort);
        }
    }
}

void DiscoveryEngine::addRemoteSubnets(const std::string& value) { ::addRemoteSubnets(subnets_, value, unicast_); }
