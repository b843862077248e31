/*
 * Runs search rounds in one plug-in session and prints what AdapterWatch makes of each round's
 * records. The watch object lives across the rounds, as each round is compared with what it holds
 * from earlier ones.
 */
#include "WatchCommand.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AdapterSearch.h"
#include "AdapterWatch.h"
#include "CommandContext.h"
#include "Invocation.h"
#include "Platform.h"
#include "PluginLoader.h"
#include "PluginSession.h"
#include "WatchOutput.h"

namespace {

std::string status(unsigned long long round, std::size_t present, const char* doing) {
    return "round " + std::to_string(round) + ", " + std::to_string(present) +
           (present == 1 ? " adapter port" : " adapter ports") + " present: " + doing;
}

}  // namespace

int WatchCommand::run(const Invocation& invocation, CommandContext& context) {
    const std::unique_ptr<PluginApi> plugin = PluginLoader::load(invocation, context.platform);
    PluginSession session(*plugin);
    // Created before the first round, so that a stop asked for during any search is noticed.
    const std::unique_ptr<StopRequest> stop = context.platform.watchForStop();
    AdapterWatch watch(invocation.goneAfter);
    const bool json = invocation.format == OutputFormat::Json;
    bool stopped = false;
    unsigned long long round = 1;
    for (;; ++round) {
        const std::vector<std::string> records =
            AdapterSearch::run(*plugin, context.platform, invocation.parameters, invocation.filter,
                               status(round, watch.present(), "searching"));
        // The status text above was built before this call, so during a search it counts the ports
        // known after the previous round.
        for (const WatchEvent& event : watch.round(records)) {
            context.out << (json ? WatchOutput::jsonLine(event, round) : WatchOutput::text(event));
        }
        context.out << std::flush;
        // The round limit is tested before the stop request, so a run that completes its rounds is
        // not reported as stopped. A limit of 0 means none.
        if (invocation.rounds != 0 && round >= invocation.rounds) break;
        stopped = stop->requested();
        if (stopped) break;
        if (invocation.intervalMs != 0) {
            // The line lives only in this block, so it is destroyed before the next search or the
            // closing message.
            const std::unique_ptr<ElapsedLine> line =
                context.platform.startElapsedLine(status(round, watch.present(), "waiting"));
            stopped = stop->waitFor(invocation.intervalMs);
            if (stopped) break;
        }
    }
    session.finish();
    // Each break leaves the loop before ++round, so round is the number of rounds completed.
    if (stopped) context.err << "cvnt: stopped after " << round << (round == 1 ? " round" : " rounds") << "\n";
    return 0;
}
