#pragma once

#include <string>
#include <vector>

class Platform;
class PluginApi;

// One search of an initialised plug-in: Discover with the parameter text (under the live line
// `label`), then Enumerate with the filter. Returns the records in the plug-in's order;
// a failing call throws CallFailure.
class AdapterSearch {
public:
    static std::vector<std::string> run(PluginApi& plugin, Platform& platform, const std::string& parameters,
                                        const std::string& filter, const std::string& label = "discovering");
};
