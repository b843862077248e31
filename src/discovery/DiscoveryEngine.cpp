#include "discovery/DiscoveryEngine.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "discovery/AgentTarget.h"
#include "discovery/ChannelReceiver.h"
#include "discovery/DiscoveryParameters.h"
#include "discovery/DiscoveryPort.h"
#include "discovery/LocalInterfaces.h"
#include "discovery/NcfDiscoveryResponseVisitor.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/ReplyBudget.h"
#include "discovery/SearchTargets.h"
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

DiscoveryEngine::DiscoveryEngine() : unicast_(false) { setRangePorts(nullptr); }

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
    if (switches.sweepRefused) {
        report_.start(discoveryTimeout());
        report_.refuse(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    unicast_ = switches.unicast;
    if (switches.replacesTimeout) setDiscoveryTimeout(switches.timeout);
    report_.start(discoveryTimeout());

    if (switches.localSubnets) addLocalSubnets();
    addRemoteSubnets(switches.remoteSubnets);

    // The table's targets and the ranges' hosts in ascending order, each made as its pass opens.
    SearchTargets targets(subnets_, switches.sweep);
    const bool ranges = targets.hasRanges();
    PassWindow::Settings settings;
    settings.timeoutMs = discoveryTimeout();
    settings.queries = switches.queries;
    settings.rate = switches.rate != 0 ? switches.rate : (ranges ? kSweepRate : 0);
    settings.subnetPasses = switches.parallel;
    settings.rangePasses = PassWindow::kMostRangePasses;
    // Passes one after another keep each its own bound, as they always have; passes side by side
    // share one budget.
    const bool shared = switches.parallel > 1 || ranges;
    runWindow([&targets](SearchTarget& target) { return targets.next(target); },
              [this](std::uint32_t target) { return subnets_.textOf(target); }, settings, shared, ranges);
    return 0;
}

void DiscoveryEngine::runWindow(const std::function<bool(SearchTarget&)>& next, const RunPasses::SubnetText& subnetText,
                                const PassWindow::Settings& settings, bool sharedBudget, bool ranges) {
    lastRun_ = RunFigures{};
    ComponentFactoryRegistry* registry = ComponentFactoryRegistry::getInstance();
    if (registry == nullptr) {
        // No chain can be built: every target's pass stays unopened, and is reported so.
        SearchTarget target;
        while (next(target)) report_.passNotOpened(target);
        return;
    }
    // One clock for the run: a period it lowers is held around the run, not set again per pass.
    SystemClock clock(TimerLibrary::clockCalls());
    // Declared before the passes, so that it outlives their sockets.
    ChannelReceiver receiver;
    std::unique_ptr<ReplyBudget> budget;
    if (sharedBudget) {
        // The most passes open at once: the subnet passes of PARALLEL and the range passes that
        // the pacing lets open within one time-out.
        const std::uint64_t rangesOpen =
            ranges ? std::min<std::uint64_t>(std::uint64_t{settings.rate} * settings.timeoutMs / 1000 + 1,
                                             settings.rangePasses)
                   : 0;
        budget = std::make_unique<ReplyBudget>(ReplyBudget::kWindowBytes,
                                               static_cast<std::size_t>(settings.subnetPasses + rangesOpen),
                                               ReplyBudget::kShareFloor);
    }
    RunPasses passes(*this, *registry, subnetText, receiver, budget.get(), rangePorts_);
    passes.reportTo(report_, [this] { return std::uint64_t{found_.size()}; });
    PassWindow window(clock, passes, settings);
    window.run(next);
    lastRun_ = RunFigures{window.counts(), passes.strays()};
    report_.unaskedDatagrams(passes.strays());
    report_.sharedJunk(passes.sharedJunk());
}

void DiscoveryEngine::runPass(const std::string& subnetText) {
    PassWindow::Settings settings;
    settings.timeoutMs = discoveryTimeout();
    bool given = false;
    runWindow(
        [&given, &subnetText](SearchTarget& target) {
            if (given) return false;
            given = true;
            // Its mask too: the report names the pass by where it sends and with which mask.
            const AgentTarget agent = readAgentTarget(subnetText);
            target = SearchTarget{agent.address, agent.netmask, false, 0};
            return true;
        },
        [&subnetText](std::uint32_t) { return subnetText; }, settings, false, false);
}

void DiscoveryEngine::setRangePorts(RangeSockets::PortOf portOf) {
    rangePorts_ = portOf ? std::move(portOf) : [](std::uint32_t) { return kDiscoveryPort; };
}

bool DiscoveryEngine::findAdapter(std::string& record) {
    found_.clear();
    report_.start(discoveryTimeout());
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
    // The trip ends here: the records move into the table instead of being copied twice, under
    // the keys that a discovery response brings with them.
    NcfDiscoveryResponseVisitor* const reply = dynamic_cast<NcfDiscoveryResponseVisitor*>(response);
    std::vector<std::string>* const keys = reply != nullptr ? &reply->keys() : nullptr;
    std::size_t at = 0;
    for (std::string& record : response->texts()) {
        if (keys != nullptr && at < keys->size()) {
            found_.store(std::move((*keys)[at]), std::move(record));
        } else {
            found_.store(std::move(record));
        }
        ++at;
    }
    response->texts().clear();
    if (keys != nullptr) keys->clear();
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
