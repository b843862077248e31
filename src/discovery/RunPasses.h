#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "discovery/PassOpener.h"
#include "discovery/RangeSockets.h"

class ChannelReceiver;
class Component;
class ComponentFactoryRegistry;
class ReplyBudget;
class SearchReport;

// The real passes of one run, as its window opens them. A subnet-table target gets a
// "discovery" chain of its own, built by the registry from its subnet text, joined to the
// window's receiver and budget and opened; a range host gets a light pass on the sockets that
// the run's range passes share. Every pass needs the window's receiving thread: it is started
// when the first pass opens, and when it cannot run the pass that needed it is not opened (the
// next one tries again).
class RunPasses : public PassOpener {
public:
    // The subnet text of a subnet-table target.
    using SubnetText = std::function<std::string(std::uint32_t target)>;

    // Everything given must outlive the passes. `rangePort` says where range hosts are asked.
    RunPasses(Component& owner, ComponentFactoryRegistry& registry, SubnetText subnetText, ChannelReceiver& receiver,
              ReplyBudget* budget, RangeSockets::PortOf rangePort);
    ~RunPasses() override;

    // Every pass from here on goes into the report: a pass that cannot open, each query with
    // its result, and what it kept and left out when it ends, its records counted as the growth
    // of `storedRecords` (the owner's stored records) over its finish. Both must outlive the
    // passes.
    using StoredRecords = std::function<std::uint64_t()>;
    void reportTo(SearchReport& report, StoredRecords storedRecords);

    std::unique_ptr<OpenPass> open(const SearchTarget& target) override;

    // Datagrams on the shared sockets from an address that no open range pass asked.
    std::uint64_t strays() const { return ranges_.strays(); }
    // Datagrams on the shared sockets that held no answer for either service (from any sender).
    std::uint64_t sharedJunk() const { return ranges_.junk(); }

private:
    bool receiving();
    std::unique_ptr<OpenPass> openUnreported(const SearchTarget& target);

    Component& owner_;
    ComponentFactoryRegistry& registry_;
    SubnetText subnetText_;
    ChannelReceiver& receiver_;
    ReplyBudget* budget_;
    RangeSockets ranges_;
    SearchReport* report_;
    StoredRecords storedRecords_;
};
