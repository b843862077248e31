#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "discovery/DiscoveryPort.h"
#include "discovery/FoundAdapterTable.h"
#include "discovery/PassWindow.h"
#include "discovery/RunPasses.h"
#include "discovery/SearchReport.h"
#include "discovery/SubnetTable.h"
#include "framework/VisitableComponent.h"

// The process-wide engine behind Discover and Enumerate. A run reads its switches, empties the
// records, builds the table of subnets and runs its passes through a PassWindow: one after
// another by default, or PARALLEL at once, and the hosts of SWEEP ranges beside them, each pass
// timed from its own first query. A subnet-table pass has a short-lived "discovery" chain hung
// at the engine's link 0, a range host a light pass on a few shared sockets; the replies of a
// pass arrive at accept as records, one per adapter port, and stay in the found-adapter table
// until the next run. Runs hold the API lock. Every run, a pass on its own too, has one
// receiving thread for all of its passes' sockets.
class DiscoveryEngine : public VisitableComponent {
public:
    DiscoveryEngine();
    ~DiscoveryEngine() override;

    // One run with the caller's parameter text; 0 whatever was found. 87 when its SWEEP is
    // malformed or holds more than a /8: the records are emptied and nothing is searched.
    std::uint32_t discover(const std::string& parameters);
    // One pass over the target of the subnet text, with one query: open, send, one time-out,
    // collect.
    void runPass(const std::string& subnetText);
    // The port each host of a range is asked on: 5353 unless a test's loopback stand-ins, which
    // cannot share one port, listen elsewhere. Null puts 5353 back.
    void setRangePorts(RangeSockets::PortOf portOf);

    // What the latest run (or pass) did: its window's counts, and the datagrams on the sockets
    // of range passes from an address that no open pass asked (dropped).
    struct RunFigures {
        PassWindow::Counts passes;
        std::uint64_t strayDatagrams = 0;
    };
    const RunFigures& lastRun() const { return lastRun_; }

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
    // enumerate hands out. Every pass of its window, each query with its result, what each pass
    // kept and left out, and the shared sockets' datagrams that no pass asked for.
    const SearchReport& report() const { return report_; }

    // The process-wide engine, created on first use; destroyed by Uninitialize with its records.
    static DiscoveryEngine* getInstance();
    static void destroyInstance();

protected:
    // Reads the local subnets into the table; raises when the interfaces cannot be read.
    virtual void readLocalSubnets(SubnetTable& into);

private:
    // The passes of the targets that `next` hands out, in a window with those settings. With a
    // shared budget, what the open passes keep together is bounded by one ReplyBudget, whose
    // share counts the range passes the pacing lets open at once when there are ranges.
    void runWindow(const std::function<bool(SearchTarget&)>& next, const RunPasses::SubnetText& subnetText,
                   const PassWindow::Settings& settings, bool sharedBudget, bool ranges);

    FoundAdapterTable found_;
    bool unicast_;
    SubnetTable subnets_;
    RangeSockets::PortOf rangePorts_;
    RunFigures lastRun_;
    SearchReport report_;
};
