/*
 * Prints the program's version, then loads the plug-in and prints its version with the path. A
 * file whose resource cannot be read still gets its line, with a placeholder for the number.
 */
#include "VersionCommand.h"

#include <memory>
#include <ostream>
#include <string>

#include "CommandContext.h"
#include "Invocation.h"
#include "Platform.h"
#include "PluginLoader.h"
#include "VersionResource.h"

namespace {

std::string versionOf(const std::string& resource) {
    VersionResource::FileVersion version{};
    if (!VersionResource::fileVersion(resource, version)) return "(no version resource)";
    return VersionResource::text(version);
}

}  // namespace

int VersionCommand::run(const Invocation& invocation, CommandContext& context) {
    // Flushed before the load, so the program's version is already out if loading the plug-in
    // fails.
    context.out << "cvnt " << versionOf(context.platform.programVersionResource()) << "\n" << std::flush;
    const std::string path = invocation.dllPath.empty() ? context.platform.defaultPluginPath() : invocation.dllPath;
    const std::unique_ptr<PluginApi> plugin = PluginLoader::load(invocation, context.platform);
    context.out << "plug-in " << versionOf(plugin->versionResource()) << " (" << path << ")\n";
    return 0;
}
