#pragma once

#include <memory>

#include "PluginApi.h"

class Platform;
struct Invocation;

// The plug-in that a command line names: the file of --dll, or cvntncf.dll beside the program.
class PluginLoader {
public:
    // Throws CallFailure naming the call that failed.
    static std::unique_ptr<PluginApi> load(const Invocation& invocation, Platform& platform);
};
