#include "DiscoveryCommand.h"

#include <memory>
#include <string>
#include <vector>

#include "BufferStrings.h"
#include "CallFailure.h"
#include "CommandContext.h"
#include "Invocation.h"
#include "Platform.h"
#include "PluginSession.h"
#include "RecordOutput.h"

int DiscoveryCommand::run(const Invocation& invocation, CommandContext& context) {
    const std::string path =
        invocation.dllPath.empty() ? context.platform.defaultPluginPath() : invocation.dllPath;
    const std::unique_ptr<PluginApi> plugin = context.platform.loadPlugin(path);
    PluginSession session(*plugin);

    std::uint32_t code = 0;
    {
        const std::unique_ptr<ElapsedLine> line = context.platform.startElapsedLine("discovering");
        code = plugin->discover(invocation.parameters.c_str());
    }
    if (code != 0) throw CallFailure("Discover", code);

    std::vector<std::string> records;
    const char* filter = invocation.filter.c_str();
    code = BufferStrings::read(
        [&](char* buffer, std::uint32_t size, std::uint32_t* needed) {
            return plugin->enumerate(buffer, size, needed, filter);
        },
        records);
    if (code != 0) throw CallFailure("Enumerate", code);
    session.finish();

    context.out << RecordOutput::render(invocation.format, records);
    return 0;
}
