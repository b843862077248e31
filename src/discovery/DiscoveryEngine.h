#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "discovery/FoundAdapterTable.h"
#include "discovery/QueryPlan.h"
#include "discovery/SearchReport.h"
#include "discovery/SearchTargets.h"
#include "discovery/SubnetTable.h"
#include "framework/VisitableComponent.h"

class MonotonicClock;
class PassChain;

// One pass of a group: the subnet text its chain is built from, and the target that the
// search's report names it by.
struct GroupPass {
    std::string subnetText;
    SearchTarget target;
};

// The process-wide engine behind Discover and Enumerate. A run searches its subnets one after
// another (or, with PARALLEL, in groups of passes at once), one timed pass each, through a
// short-lived "discovery" chain hung at the engine's link 0; the replies of a pass arrive at
// accept as records, one per adapter port, and stay in the found-adapter table until the next
// run. Runs hold the API lock. A pass on its own is a group of one: every group has one
// receiving thread for all of its passes' sockets.
class DiscoveryEngine : public VisitableComponent {
public:
    DiscoveryEngine();
    ~DiscoveryEngine() override;

    // One run with the caller's parameter text; 0 whatever was found. 87 when its SWEEP is
    // malformed or holds more than a /8: the records are emptied and nothing is searched.
    std::uint32_t discover(const std::string& parameters);
    // One pass over the target of the subnet text, with one query; reported as a target of the
    // subnet table.
    void runPass(const std::string& subnetText);
    // The passes of a group at once: every chain built, joined to the group's receiver and
    // opened, then the receiver started and the queries sent in the order of the texts (with
    // their copies and pacing); one time-out after the last first query; the receiver stopped
    // and every chain closed; then the replies stored chain by chain, in that order again. A
    // chain that cannot be built or opened leaves its subnet unsearched and the others go on.
    // With a shared budget, what the group's passes keep together is bounded by one budget. The
    // queries leave by the clock, paced at the rate through a SendPacer.
    // Every pass, its queries and what it kept go into the search's report.
    void runGroup(const std::vector<GroupPass>& passes, const PassSending& sending, bool sharedBudget,
                  MonotonicClock& clock);
    // Searches again the subnet on which the record's adapter was found and replaces the
    // record by its fresh one (the adapter's port that sorts first); false when it is gone.
    // Like a discover, it empties the records and starts a new report.
    bool findAdapter(std::string& record);
    // The stored records that match the filter, in key order; always 0.
    std::uint32_t enumerate(std::list<std::string>& records, const std::string& filter) const;
    // The same without copies: the stored records themselves, valid until the next run.
    std::uint32_t enumerate(std::vector<const std::string*>& records, const std::string& filter) const;

    // The records that a discovery response carries up are stored here; nothing is dispatched.
    void accept(Visitor& visitor) override;
    void receive(ByteBuffer& buffer) override;

    // One entry per local address whose netmask is known, keyed by the subnet's broadcast
    // address. When the local interfaces cannot be read at all (the socket library cannot be
    // loaded or started), the run has no local subnet; nothing is raised.
    void addLocalSubnets();
    void addRemoteSubnets(const std::string& value);

    // The sleep of every pass, in milliseconds: 2000 until a Discover sets another, then that
    // value for every later pass of the process.
    static std::uint32_t discoveryTimeout();
    static void setDiscoveryTimeout(std::uint32_t milliseconds);

    const SubnetTable& subnets() const { return subnets_; }
    // The report of the last search (discover or findAdapter): of the search whose records
    // enumerate hands out.
    const SearchReport& report() const { return report_; }

    // The process-wide engine, created on first use; destroyed by Uninitialize with its records.
    static DiscoveryEngine* getInstance();
    static void destroyInstance();

protected:
    // Reads the local subnets into the table; raises when the interfaces cannot be read.
    virtual void readLocalSubnets(SubnetTable& into);

private:
    void sendQueries(const std::vector<std::unique_ptr<PassChain>>& chains, const std::vector<SearchTarget>& targets,
                     const PassSending& sending, MonotonicClock& clock);

    FoundAdapterTable found_;
    SearchReport report_;
    bool unicast_;
    SubnetTable subnets_;
};
