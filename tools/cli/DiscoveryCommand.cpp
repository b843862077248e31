/*
 * Runs one search in a plug-in session of its own and prints the records it returns. The session
 * is finished before anything is written, so a failure up to that point leaves no partial output.
 */
#include "DiscoveryCommand.h"

#include <memory>
#include <string>
#include <vector>

#include "AdapterSearch.h"
#include "CommandContext.h"
#include "Invocation.h"
#include "Platform.h"
#include "PluginLoader.h"
#include "PluginSession.h"
#include "RecordOutput.h"

int DiscoveryCommand::run(const Invocation& invocation, CommandContext& context) {
    const std::unique_ptr<PluginApi> plugin = PluginLoader::load(invocation, context.platform);
    // Declared after plugin, so it is destroyed first, while the plug-in object it was given still
    // exists.
    PluginSession session(*plugin);
    const std::vector<std::string> records =
        AdapterSearch::run(*plugin, context.platform, invocation.parameters, invocation.filter);
    session.finish();

    // Must come before the write: CSV rows already end in CR LF, and the Windows runtime's text
    // mode would expand the LF again to CR CR LF.
    if (invocation.format == OutputFormat::Csv) context.platform.useBinaryOutput();
    context.out << RecordOutput::render(invocation.format, records);
    return 0;
}
