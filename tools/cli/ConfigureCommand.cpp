/*
 * Configures one network adapter through the plug-in and reports progress on the output stream.
 * The command loads the plug-in, opens a session on it, searches, picks one record by MAC and
 * optional port, and hands that record's text with the new settings to configure. A missing record
 * or a nonzero code leaves by exception, so 0 is the only status returned.
 */
#include "ConfigureCommand.h"

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AdapterSearch.h"
#include "CallFailure.h"
#include "CommandContext.h"
#include "Invocation.h"
#include "Platform.h"
#include "PluginLoader.h"
#include "PluginSession.h"
#include "RecordFields.h"
#include "ResultExplanation.h"
#include "TableWriter.h"

namespace {

// A missing field reads as an empty string, so callers cannot tell it from a field that is present
// but empty.
std::string valueOf(const RecordFields& fields, const char* name) {
    const std::string* value = fields.find(name);
    return value ? *value : std::string();
}

// The record to configure: the first of the MAC, or of the MAC and port. Throws when there is none.
std::string chooseRecord(const std::vector<std::string>& records, const Invocation& invocation) {
    std::string ports;
    for (const std::string& record : records) {
        const RecordFields fields = RecordFields::parse(record);
        // The match is exact text: a MAC in another letter case or with other separators is passed
        // over.
        if (valueOf(fields, "MACUAA") != invocation.mac) continue;
        const std::string port = valueOf(fields, "ADAPTERPORT");
        if (invocation.port.empty() || port == invocation.port) return record;
        ports += (ports.empty() ? "" : ", ") + TableWriter::displayText(port);
    }
    if (ports.empty()) {
        throw std::runtime_error("no adapter with MAC address " + invocation.mac +
                                 " answered the search; nothing was configured");
    }
    throw std::runtime_error("adapter " + invocation.mac + " has no port " + invocation.port + " (its records name " +
                             ports + "); nothing was configured");
}

}  // namespace

int ConfigureCommand::run(const Invocation& invocation, CommandContext& context) {
    const std::unique_ptr<PluginApi> plugin = PluginLoader::load(invocation, context.platform);
    // Declared after the plug-in, so it is destroyed first, also when an exception leaves the
    // function.
    PluginSession session(*plugin);
    const std::vector<std::string> records = AdapterSearch::run(*plugin, context.platform, invocation.parameters,
                                                                "<MACUAA>" + invocation.mac + "</MACUAA>");
    const std::string device = chooseRecord(records, invocation);

    // The parsed fields serve only the message; Configure gets the record's text unchanged.
    const RecordFields fields = RecordFields::parse(device);
    context.out << "Configuring adapter " << invocation.mac;
    const std::string port = valueOf(fields, "ADAPTERPORT");
    if (!port.empty()) context.out << " port " << TableWriter::displayText(port);
    const std::string address = valueOf(fields, "IPADDRESS");
    if (!address.empty()) context.out << " at " << TableWriter::displayText(address);
    context.out << " with " << invocation.configuration << "\n"
                << "The plug-in then searches for the adapter until it answers again: this can take minutes.\n"
                << std::flush;

    std::uint32_t code = 0;
    {
        // The block destroys the elapsed line before a failure is thrown or the success line is
        // written.
        const std::unique_ptr<ElapsedLine> line = context.platform.startElapsedLine("configuring");
        code = plugin->configure(device.c_str(), invocation.configuration.c_str());
    }
    if (code != 0) throw CallFailure("Configure", code, ResultExplanation::ofConfigure(code));
    // Reached only when Configure returned 0; if this throws, success is not reported.
    session.finish();
    context.out << "Configured: adapter " << invocation.mac << " answers again with its new settings.\n";
    return 0;
}
