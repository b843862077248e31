/*
 * Picks the plug-in's path, the platform's default when the invocation names none, and has the
 * platform load it.
 */
#include "PluginLoader.h"

#include <string>

#include "Invocation.h"
#include "Platform.h"

std::unique_ptr<PluginApi> PluginLoader::load(const Invocation& invocation, Platform& platform) {
    const std::string path = invocation.dllPath.empty() ? platform.defaultPluginPath() : invocation.dllPath;
    return platform.loadPlugin(path);
}
