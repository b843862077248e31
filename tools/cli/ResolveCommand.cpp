/*
 * Asks the plug-in for a host name's address within one session and prints the first string of the
 * answer.
 */
#include "ResolveCommand.h"

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BufferStrings.h"
#include "CallFailure.h"
#include "CommandContext.h"
#include "Invocation.h"
#include "PluginLoader.h"
#include "PluginSession.h"
#include "TableWriter.h"

int ResolveCommand::run(const Invocation& invocation, CommandContext& context) {
    const std::unique_ptr<PluginApi> plugin = PluginLoader::load(invocation, context.platform);
    // Destroyed before `plugin`, so an Uninitialize on the way out of an exception still has the
    // plug-in to call.
    PluginSession session(*plugin);
    std::vector<std::string> strings;
    const char* name = invocation.hostName.c_str();
    const std::uint32_t code = BufferStrings::read(
        [&](char* buffer, std::uint32_t size, std::uint32_t* needed) {
            return plugin->resolveHostName(name, buffer, size, needed);
        },
        strings);
    if (code != 0) throw CallFailure("ResolveHostName", code);
    // Closed before the answer is judged, so a failing Uninitialize is reported even for a name
    // that does not resolve.
    session.finish();

    // The list is tested first because front() on an empty vector is undefined.
    if (strings.empty() || strings.front().empty()) {
        throw std::runtime_error(TableWriter::displayText(invocation.hostName) + " does not resolve");
    }
    context.out << strings.front() << "\n";
    return 0;
}
