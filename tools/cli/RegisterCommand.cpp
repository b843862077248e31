/*
 * Runs one plug-in session that registers the remote subnets and reports success only after
 * Uninitialize has succeeded too.
 */
#include "RegisterCommand.h"

#include <memory>
#include <ostream>
#include <string>

#include "CallFailure.h"
#include "CommandContext.h"
#include "Invocation.h"
#include "PluginLoader.h"
#include "PluginSession.h"
#include "ResultExplanation.h"

int RegisterCommand::run(const Invocation& invocation, CommandContext& context) {
    const std::unique_ptr<PluginApi> plugin = PluginLoader::load(invocation, context.platform);
    // Declared after `plugin`, so it is destroyed first and its Uninitialize still finds the
    // plug-in alive.
    PluginSession session(*plugin);
    const std::uint32_t code = plugin->registerRemoteSubnets(invocation.registration.c_str());
    // The session is still open here, so unwinding uninitializes the plug-in.
    if (code != 0) throw CallFailure("RegisterRemoteSubnets", code, ResultExplanation::ofRegister(code));
    session.finish();
    context.out << "Registered: the plug-in stored <LocalSubnets>1</LocalSubnets>" << invocation.registration
                << " as the service's search, and the service accepted it.\n";
    return 0;
}
