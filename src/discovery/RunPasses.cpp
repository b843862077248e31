#include "discovery/RunPasses.h"

#include "discovery/ChainPass.h"
#include "discovery/ChannelReceiver.h"
#include "discovery/GroupJoinVisitor.h"
#include "discovery/PassChain.h"
#include "discovery/RangePass.h"
#include "discovery/ReportedPass.h"
#include "discovery/SearchReport.h"
#include "framework/Component.h"
#include "framework/ComponentFactoryRegistry.h"
#include "net/Exception.h"

RunPasses::RunPasses(Component& owner, ComponentFactoryRegistry& registry, SubnetText subnetText,
                     ChannelReceiver& receiver, ReplyBudget* budget, RangeSockets::PortOf rangePort)
    : owner_(owner),
      registry_(registry),
      subnetText_(std::move(subnetText)),
      receiver_(receiver),
      budget_(budget),
      ranges_(owner, receiver, budget, std::move(rangePort)),
      report_(nullptr) {}

RunPasses::~RunPasses() = default;

bool RunPasses::receiving() {
    if (receiver_.isRunning()) return true;
    try {
        receiver_.start();
        return true;
    } catch (const Exception&) {
        return false;  // no thread to receive with: this pass stays unsearched
    }
}

void RunPasses::reportTo(SearchReport& report, StoredRecords storedRecords) {
    report_ = &report;
    storedRecords_ = std::move(storedRecords);
}

std::unique_ptr<OpenPass> RunPasses::open(const SearchTarget& target) {
    std::unique_ptr<OpenPass> pass = openUnreported(target);
    if (report_ == nullptr) return pass;
    if (!pass) {
        report_->passNotOpened(target);
        return nullptr;
    }
    return std::make_unique<ReportedPass>(std::move(pass), *report_, target, storedRecords_);
}

std::unique_ptr<OpenPass> RunPasses::openUnreported(const SearchTarget& target) {
    if (!receiving()) return nullptr;
    if (target.fromRange) {
        if (!ranges_.ready()) return nullptr;
        return std::make_unique<RangePass>(ranges_, target.address, target.mask);
    }
    OwnedChain top = registry_.build(&owner_, "discovery", subnetText_(target.address));
    if (!top) return nullptr;
    auto chain = std::make_unique<PassChain>(std::move(top));
    GroupJoinVisitor join(receiver_, budget_);
    chain->send(join, owner_);
    // A chain that cannot open (sockets used up) ends that target's pass alone; running out of
    // memory ends the run.
    if (!chain->open()) return nullptr;
    return std::make_unique<ChainPass>(std::move(chain), owner_);
}
