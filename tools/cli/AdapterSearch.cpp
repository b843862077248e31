/*
 * Runs a search and then fetches its records, stopping with an exception at the first of the two
 * calls that returns a non-zero code.
 */
#include "AdapterSearch.h"

#include <memory>

#include "BufferStrings.h"
#include "CallFailure.h"
#include "Platform.h"
#include "PluginApi.h"

std::vector<std::string> AdapterSearch::run(PluginApi& plugin, Platform& platform, const std::string& parameters,
                                            const std::string& filter, const std::string& label) {
    std::uint32_t code = 0;
    {
        // The block ends the line's life as soon as Discover returns, before a failure is thrown
        // or Enumerate is called.
        const std::unique_ptr<ElapsedLine> line = platform.startElapsedLine(label);
        code = plugin.discover(parameters.c_str());
    }
    if (code != 0) throw CallFailure("Discover", code);

    std::vector<std::string> records;
    // The lambda may run several times, since read repeats the call with a larger buffer.
    code = BufferStrings::read(
        [&](char* buffer, std::uint32_t size, std::uint32_t* needed) {
            return plugin.enumerate(buffer, size, needed, filter.c_str());
        },
        records);
    if (code != 0) throw CallFailure("Enumerate", code);
    return records;
}
