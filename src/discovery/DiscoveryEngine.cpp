#include "discovery/DiscoveryEngine.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "discovery/DiscoveryParameters.h"
#include "discovery/DiscoveryPort.h"
#include "discovery/ChannelReceiver.h"
#include "discovery/PassChain.h"
#include "discovery/DiscoveryRequestVisitor.h"
#include "discovery/GroupJoinVisitor.h"
#include "discovery/LocalInterfaces.h"
#include "discovery/QueryPlan.h"
#include "discovery/ReplyBudget.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/ReplyCollectionVisitor.h"
#include "discovery/SearchTargets.h"
#include "discovery/SendPacer.h"
#include "discovery/SweepRanges.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/PluginVisitor.h"
#include "net/Exception.h"
#include "os/LazySingleton.h"
#include "os/SystemClock.h"
#include "settings/TimerLibrary.h"
#include "text/TaggedText.h"
#include "text/NumberText.h"

namespace {

LazySingleton<DiscoveryEngine> theEngine;

// Survives Uninitialize: a time-out once set stays in force until the library is unloaded.
std::atomic<std::uint32_t> theDiscoveryTimeout{kDefaultDiscoveryTimeout};

}  // namespace

DiscoveryEngine::DiscoveryEngine() : unicast_(false) {}

DiscoveryEngine* DiscoveryEngine::getInstance() { return theEngine.get(); }

void DiscoveryEngine::destroyInstance() { theEngine.destroy(); }

DiscoveryEngine::~DiscoveryEngine() = default;

std::uint32_t DiscoveryEngine::discoveryTimeout() { return theDiscoveryTimeout.load(); }

void DiscoveryEngine::setDiscoveryTimeout(std::uint32_t milliseconds) { theDiscoveryTimeout.store(milliseconds); }

std::uint32_t DiscoveryEngine::discover(const std::string& parameters) {
    const DiscoveryParameters switches = readDiscoveryParameters(parameters);
    // Emptied first, so that no way out of the run leaves an earlier run's records behind.
    found_.clear();
    subnets_.clear();
    // A refused text changes nothing else, not even the time-out of later runs.
    if (switches.sweepRefused) return ERROR_INVALID_PARAMETER;

    unicast_ = switches.unicast;
    if (switches.replacesTimeout) setDiscoveryTimeout(switches.timeout);
    if (switches.localSubnets) addLocalSubnets();
    addRemoteSubnets(switches.remoteSubnets);

    const PassSending sending{switches.queries, switches.rate};
    // One clock for the run: a period it lowers is held around the run, not set again per pass.
    SystemClock clock(TimerLibrary::clockCalls());
    if (!switches.sweep.empty()) {
        // Table targets and range hosts in ascending order, each made as its group is: the
        // range hosts in groups of 1,024 paced at RATE (else kSweepRate), the table's targets in
        // groups of PARALLEL as without a sweep.
        const PassSending sweeping{switches.queries, switches.rate != 0 ? switches.rate : kSweepRate};
        SearchTargets stream(subnets_, switches.sweep);
        std::vector<std::string> group;
        bool groupOfRange = false;
        SearchTarget target;
        for (bool more = stream.next(target);; more = stream.next(target)) {
            if (!group.empty() && (!more || target.fromRange != groupOfRange ||
                                   group.size() == (groupOfRange ? kMaxParallel : switches.parallel))) {
                runGroup(group, groupOfRange ? sweeping : sending, groupOfRange || switches.parallel > 1, clock);
                group.clear();
            }
            if (!more) return 0;
            groupOfRange = target.fromRange;
            group.push_back(target.fromRange ? makeSubnetText(target.address, target.mask, kDiscoveryPort)
                                             : subnets_.textOf(target.address));
        }
    }
    const std::vector<std::uint32_t> targets = subnets_.targets();
    if (switches.parallel < 2) {
        for (const std::uint32_t target : targets) runGroup({subnets_.textOf(target)}, sending, false, clock);
        return 0;
    }
    for (std::size_t first = 0; first < targets.size(); first += switches.parallel) {
        const std::size_t end = std::min(targets.size(), first + switches.parallel);
        std::vector<std::string> group;
        for (std::size_t at = first; at < end; ++at) group.push_back(subnets_.textOf(targets[at]));
        runGroup(group, sending, true, clock);
    }
    return 0;
}

void DiscoveryEngine::runGroup(const std::vector<std::string>& subnetTexts, const PassSending& sending,
                               bool sharedBudget, MonotonicClock& clock) {
    ComponentFactoryRegistry* registry = ComponentFactoryRegistry::getInstance();
    if (registry == nullptr) return;
    // Declared before the chains, so that it outlives their sockets; every chain's close halts
    // it before its socket goes.
    ChannelReceiver receiver;
    std::unique_ptr<ReplyBudget> budget;
    if (sharedBudget) budget = std::make_unique<ReplyBudget>(ReplyBudget::kGroupBytes, subnetTexts.size());
    // In the order of the texts (ascending targets), and each destroyed with its pass.
    std::vector<std::unique_ptr<PassChain>> chains;
    chains.reserve(subnetTexts.size());
    for (const std::string& subnetText : subnetTexts) {
        OwnedChain top = registry->build(this, "discovery", subnetText);
        if (!top) continue;
        auto chain = std::make_unique<PassChain>(std::move(top));
        GroupJoinVisitor join(receiver, budget.get());
        chain->send(join, *this);
        // A chain that cannot open (sockets used up) ends that subnet's pass alone; running out
        // of memory ends the run.
        if (chain->open()) chains.push_back(std::move(chain));
    }
    if (chains.empty()) return;
    try {
        receiver.start();
    } catch (const Exception&) {
        return;  // no thread to receive with: the group's subnets stay unsearched
    }

    sendQueries(chains, sending, clock);
    receiver.halt();
    for (const auto& chain : chains) chain->close();  // datagrams arriving from here on are lost

    // Stored in the order of a sequential run, so that the same replies keep the same records.
    for (auto& chain : chains) {
        ReplyCollectionVisitor collection;
        chain->send(collection, *this);
        chain.reset();
    }
}

void DiscoveryEngine::sendQueries(const std::vector<std::unique_ptr<PassChain>>& chains, const PassSending& sending,
                                  MonotonicClock& clock) {
    const std::uint32_t timeout = discoveryTimeout();
    const std::vector<PlannedQuery> plan = planQueries(chains.size(), sending.queries, timeout, sending.rate);
    // The plan's times are the earliest a query may leave (a copy's spacing after its first);
    // the pacer holds the rate whatever the clock's waits round to.
    SendPacer pacer(clock, sending.rate);
    const std::uint64_t start = clock.nowMicros();
    std::uint64_t lastFirst = start;
    std::size_t firstsLeft = chains.size();
    for (const PlannedQuery& query : plan) {
        clock.sleepUntil(start + query.dueMicros);
        pacer.waitTurn();
        // A copy that the pacing pushed beyond the group's end would find no one listening.
        if (firstsLeft == 0 && clock.nowMicros() >= lastFirst + std::uint64_t{timeout} * 1000) break;
        DiscoveryRequestVisitor request;
        chains[query.pass]->send(request, *this);
        if (query.copy == 0 && --firstsLeft == 0) lastFirst = clock.nowMicros();
    }
    // The last first query's whole time-out, so every one's.
    clock.sleepUntil(lastFirst + std::uint64_t{timeout} * 1000);
}

void DiscoveryEngine::runPass(const std::string& subnetText) {
    SystemClock clock(TimerLibrary::clockCalls());
    runGroup({subnetText}, PassSending{}, false, clock);
}

bool DiscoveryEngine::findAdapter(std::string& record) {
    found_.clear();
    std::string broadcast;
    std::string netmask;
    std::string mac;
    getTagValue(record, "BROADCASTADDRESS", broadcast);
    getTagValue(record, "IPNETMASK", netmask);
    getTagValue(record, "MACUAA", mac);
    // The agent reads both values with textToAddress, so their dotted-decimal form is the same
    // pass; the subnet text is then written the one way every pass's is.
    runPass(makeSubnetText(textToAddress(broadcast), textToAddress(netmask), kDiscoveryPort));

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
