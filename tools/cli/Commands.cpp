#include "Commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>

#include "AdapterWatch.h"
#include "CommandLine.h"
#include "ConsoleText.h"
#include "DelayedNotice.h"
#include "Errors.h"
#include "FilterTags.h"
#include "Platform.h"
#include "PluginApi.h"
#include "SearchProgress.h"
#include "SearchReportText.h"
#include "VersionResource.h"
#include "settings/RecordKey.h"
#include "text/TaggedText.h"

// --- the plug-in's buffers ---

namespace bufferStrings {

// Keeps empty strings and a last string without its NUL: "a\0b" of size 3 gives "a" and "b",
// "a\0\0" of size 3 gives "a" and "". Size 0 gives no strings.
std::vector<std::string> split(const char* data, std::size_t size) {
    std::vector<std::string> strings;
    std::size_t start = 0;
    while (start < size) {
        const char* end = std::find(data + start, data + size, '\0');
        const auto length = static_cast<std::size_t>(end - (data + start));
        strings.emplace_back(data + start, length);
        // Steps over the NUL as well; after an unterminated last string this is size + 1, which
        // still ends the loop.
        start += length + 1;
    }
    return strings;
}

// Asks for the size with a zero-length buffer, then calls again with a buffer of the size
// reported. Returns the code of the last call; the strings stay empty unless that code is 0 and a
// sized buffer was passed.
std::uint32_t read(const Call& call, std::vector<std::string>& strings) {
    strings.clear();
    char dummy[1] = {0};
    std::uint32_t needed = 0;
    std::uint32_t code = call(dummy, 0, &needed);
    std::vector<char> buffer;
    std::uint32_t size = 0;
    // The result can grow between two calls, so a buffer that is again too small is replaced by
    // one of the newly reported size, four times at most. After that kInsufficientBuffer goes back
    // to the caller. A reported size of 0 also ends the loop, since there is nothing to allocate.
    for (int attempt = 0; code == kInsufficientBuffer && needed != 0 && attempt < 4; ++attempt) {
        size = needed;
        buffer.assign(size, '\0');
        // Reset so that the size from the previous call is not taken for this call's answer.
        needed = 0;
        code = call(buffer.data(), size, &needed);
    }
    // The smaller of the two sizes keeps split inside the buffer even if the call reports more
    // than it was given.
    if (code == 0 && !buffer.empty()) strings = split(buffer.data(), std::min(needed, size));
    return code;
}

}  // namespace bufferStrings

namespace {

// The plug-in between Initialize and Uninitialize. The constructor calls Initialize (and throws
// CallFailure if it fails); finish() calls Uninitialize and throws if that fails; a session
// left without finish(), as when an export failed, is uninitialized by the destructor, whose
// result then no longer matters.
class PluginSession {
public:
    // When this throws, the object was never constructed and its destructor does not run, so a
    // failed Initialize is not followed by Uninitialize.
    explicit PluginSession(PluginApi& plugin) : plugin_(plugin) {
        const std::uint32_t code = plugin_.initialize();
        if (code != 0) throw CallFailure("Initialize", code);
    }
    ~PluginSession() {
        if (open_) plugin_.uninitialize();
    }
    // A copy's destructor would uninitialize the same plug-in a second time.
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    void finish() {
        // Cleared before the call, so that the destructor does not repeat Uninitialize when the
        // throw below unwinds the stack.
        open_ = false;
        const std::uint32_t code = plugin_.uninitialize();
        if (code != 0) throw CallFailure("Uninitialize", code);
    }

private:
    // Not owned: callers declare the plug-in's unique_ptr before the session, so the session is
    // destroyed first.
    PluginApi& plugin_;
    bool open_ = true;
};

std::string pluginPath(const Invocation& invocation, Platform& platform) {
    return invocation.dllPath.empty() ? platform.defaultPluginPath() : invocation.dllPath;
}

// The plug-in that a command line names; throws CallFailure naming the call that failed.
std::unique_ptr<PluginApi> loadPlugin(const Invocation& invocation, Platform& platform) {
    return platform.loadPlugin(pluginPath(invocation, platform));
}

// Enumerate with the filter: the records of the plug-in's table that match it, in its order.
std::vector<std::string> enumerateAdapters(PluginApi& plugin, const std::string& filter) {
    std::vector<std::string> records;
    // read may run the lambda up to five times: once for the size and up to four times with a
    // buffer.
    const std::uint32_t code = bufferStrings::read(
        [&](char* buffer, std::uint32_t size, std::uint32_t* needed) {
            return plugin.enumerate(buffer, size, needed, filter.c_str());
        },
        records);
    if (code != 0) throw CallFailure("Enumerate", code);
    return records;
}

// One search of an initialised plug-in: Discover with the parameter text (under the live line
// `label` and how far the search has come), then Enumerate with the filter. Returns the records in the plug-in's order;
// a failing call throws CallFailure.
std::vector<std::string> searchAdapters(PluginApi& plugin, Platform& platform, const std::string& parameters,
                                        const std::string& filter, const std::string& label = "discovering") {
    std::uint32_t code = 0;
    {
        const std::unique_ptr<ElapsedLine> line = platform.startElapsedLine(liveText::search(label, parameters));
        code = plugin.discover(parameters.c_str());
    }
    if (code != 0) throw CallFailure("Discover", code);
    return enumerateAdapters(plugin, filter);
}

// Says on standard error that the user interrupted the program and ends it at once: the plug-in's
// Discover cannot be interrupted and may run for minutes, and a search cut short must not look
// like an empty result. The line goes past the program's streams, which the main thread may be
// holding in a blocked write.
void endInterrupted(CommandContext& context) {
    context.platform.endProcess(commands::kInterruptedStatus, commands::kInterruptedLine);
}

// Ctrl-C from now on, for commands whose calls change nothing: the program ends at once.
std::unique_ptr<InterruptHandler> endOnInterrupt(CommandContext& context) {
    // The lambda keeps a reference to context, so the returned handler must not outlive it; the
    // handler has to be held for as long as Ctrl-C should act this way.
    return context.platform.handleInterrupts([&context] { endInterrupted(context); });
}

// A message for a file or registry call that failed with `code`: the system's text, or the code.
std::string reason(Platform& platform, std::uint32_t code) {
    // Code 5 gives "error 5: " and the system's text on one line, or just "error 5" when the
    // system has none.
    const std::string text = errors::oneLine(platform.systemText(code));
    return "error " + std::to_string(code) + (text.empty() ? "" : ": " + text);
}

// ResolveHostName of `name` (a call announcing size 0, then one with the size it asked for):
// the dotted-decimal text, empty when the name does not resolve. A failing call throws.
std::string resolvedText(PluginApi& plugin, const std::string& name) {
    std::vector<std::string> strings;
    const std::uint32_t code = bufferStrings::read(
        [&](char* buffer, std::uint32_t size, std::uint32_t* needed) {
            return plugin.resolveHostName(name.c_str(), buffer, size, needed);
        },
        strings);
    if (code != 0) throw CallFailure("ResolveHostName", code);
    return strings.empty() ? std::string() : strings.front();
}

// The addresses of the host names among the invocation's targets, as the plug-in resolves them;
// a name that does not resolve to an IPv4 address is a usage error naming it.
ResolvedNames resolveHostNames(PluginApi& plugin, const Invocation& invocation) {
    ResolvedNames addresses;
    for (const HostName& host : invocation.hostNames) {
        std::uint32_t address = 0;
        if (!ipv4::parseAddress(resolvedText(plugin, host.name), address)) {
            throw UsageError(host.where + ": the host name " + errors::quoted(host.name) + " does not resolve",
                             invocation.command);
        }
        addresses[host.name] = address;
    }
    return addresses;
}

// Discover's text of the invocation, its host names resolved by the plug-in.
std::string discoverText(PluginApi& plugin, const Invocation& invocation) {
    if (invocation.hostNames.empty()) return invocation.parameters;
    return invocation.search.parameterText(resolveHostNames(plugin, invocation));
}

}  // namespace

// --- the program ---

namespace commands {

int runProgram(const std::vector<std::string>& arguments, Platform& platform, std::ostream& out,
               std::ostream& err) {
    const commandLine::FileReader readFile = [&platform](const std::string& path) {
        std::string content;
        std::uint32_t code = 0;
        if (!platform.readFile(path, content, code)) {
            throw UsageError("cannot read the --targets file " + path + " (" +
                             reason(platform, code) + ")");
        }
        return content;
    };
    Invocation invocation;
    try {
        invocation = commandLine::parse(arguments, readFile);
    } catch (const UsageError& error) {
        err << "cvnt: " << error.what() << "\n" << subcommands::usage(error.command());
        return 2;
    } catch (const std::bad_alloc&) {
        err << "cvnt: out of memory\n";
        return 1;
    } catch (const std::exception& error) {
        err << "cvnt: " << error.what() << "\n";
        return 1;
    }
    if (invocation.help) {
        out << subcommands::help(invocation.command);
        return 0;
    }
    try {
        CommandContext context{platform, out, err};
        if (invocation.version) return version(invocation, context);
        return invocation.command->run(invocation, context);
    } catch (const UsageError& error) {
        // Found once the plug-in was loaded: a host name that does not resolve, or a target an
        // exclusion cuts into.
        err << "cvnt: " << error.what() << "\n"
            << subcommands::usage(error.command() != nullptr ? error.command() : invocation.command);
        return 2;
    } catch (const CallFailure& failure) {
        err << errors::failureLine(failure.what(), failure.code(), platform.systemText(failure.code()),
                                   failure.subject())
            << "\n";
        if (!failure.explanation().empty()) err << "cvnt: " << failure.explanation() << "\n";
    } catch (const std::bad_alloc&) {
        err << "cvnt: out of memory\n";
    } catch (const std::exception& error) {
        err << "cvnt: " << error.what() << "\n";
    }
    return 1;
}

int runWalled(const std::function<int()>& body, std::ostream& err) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        err << "cvnt: out of memory\n";
    } catch (const std::exception& error) {
        err << "cvnt: " << error.what() << "\n";
    } catch (...) {
        err << "cvnt: internal error\n";
    }
    return 1;
}

// --- discover and list ---

namespace {

// The texts of the plug-in's report of its last search; the code of the call, 127 for a
// plug-in without it.
std::uint32_t lastSearchReport(PluginApi& plugin, std::vector<std::string>& texts) {
    return bufferStrings::read(
        [&](char* buffer, std::uint32_t size, std::uint32_t* needed) {
            return plugin.reportLastSearch(buffer, size, needed);
        },
        texts);
}

// What standard error says after the result of a search: why an empty result is empty (a
// filter's tag that no record carries, queries that could not be sent), and with --verbose the
// whole report.
void explainSearch(const Invocation& invocation, CommandContext& context, bool empty,
                   const std::vector<std::string>& answered, std::uint32_t reportCode,
                   const std::vector<std::string>& report) {
    const searchReport::SystemText systemText = [&context](std::uint32_t code) {
        return errors::oneLine(context.platform.systemText(code));
    };
    if (empty) {
        if (!invocation.filter.empty()) context.err << filterTags::unknownTagLines(invocation.filter, answered);
        if (!invocation.verbose) context.err << searchReport::failedSendsLine(searchReport::totalsOf(report), systemText);
    }
    if (!invocation.verbose) return;
    if (reportCode != 0) {
        context.err << errors::failureLine("ReportLastSearch", reportCode, context.platform.systemText(reportCode))
                    << "\ncvnt: the plug-in gives no report of its search\n";
        return;
    }
    context.err << searchReport::lines(report, systemText);
}

}  // namespace

int discover(const Invocation& invocation, CommandContext& context) {
    const std::unique_ptr<InterruptHandler> interrupts = endOnInterrupt(context);
    const std::unique_ptr<PluginApi> plugin = loadPlugin(invocation, context.platform);
    PluginSession session(*plugin);
    const std::string parameters = discoverText(*plugin, invocation);
    const std::vector<std::string> records = searchAdapters(*plugin, context.platform, parameters, invocation.filter);
    const bool table = invocation.format == OutputFormat::Table;
    // Nothing matched a filter: the ports that answered at all tell a wrong filter (and its tag)
    // from a silent network.
    const std::vector<std::string> answered =
        records.empty() && !invocation.filter.empty() ? enumerateAdapters(*plugin, "") : records;
    // The report says why an empty result is empty; --verbose prints it whatever was found.
    std::vector<std::string> report;
    const std::uint32_t reportCode =
        invocation.verbose || records.empty() ? lastSearchReport(*plugin, report) : std::uint32_t{0};
    session.finish();

    if (table && records.empty()) {
        const std::size_t answeredPorts = answered.size();
        if (answeredPorts == 0) {
            context.err << "No adapter found.\n";
        } else {
            context.err << "No adapter port matched the filter; " << answeredPorts
                        << (answeredPorts == 1 ? " adapter port answered" : " adapter ports answered")
                        << " the search.\n";
        }
    } else if (invocation.format == OutputFormat::Xlsx) {
        output::RenderOptions options;
        options.columns = invocation.columns;
        const output::Rendered rendered = output::render(invocation.format, records, options);
        std::uint32_t code = 0;
        if (!context.platform.writeFile(invocation.workbookPath, rendered.text, code)) {
            throw std::runtime_error("cannot write the workbook " + invocation.workbookPath + " (" +
                                     reason(context.platform, code) + ")");
        }
        context.err << "cvnt: wrote " << records.size() << (records.size() == 1 ? " adapter port" : " adapter ports")
                    << " to " << invocation.workbookPath << "\n"
                    << rendered.note;
    } else {
        const bool console = context.platform.outputIsConsole();
        // Bytes as they are, no LF turned into CR LF: CSV has its own line ends, and --raw
        // promises the records byte for byte (a console shows them escaped instead).
        if (invocation.format == OutputFormat::Csv || (invocation.format == OutputFormat::Raw && !console)) {
            context.platform.useBinaryOutput();
        }
        output::RenderOptions options;
        options.columns = invocation.columns;
        const std::size_t width = context.platform.consoleWidth();
        if (width != 0) options.width = width;
        if (invocation.csvRaw) options.cells = csv::Cells::Raw;
        options.byteOrderMark = !console;
        if (console) options.to = consoleText::Destination::Console;
        const output::Rendered rendered = output::render(invocation.format, records, options);
        if (!console) {
            context.out << rendered.text;
        } else if (invocation.format == OutputFormat::Raw) {
            context.out << consoleText::rawRecords(records);
        } else {
            context.out << consoleText::lines(rendered.text);
        }
        context.err << rendered.note;
    }
    if (records.empty() && invocation.filter.empty()) {
        const std::string note = errors::lateAnswersNote(parameters);
        if (!note.empty()) context.err << note << "\n";
    }
    explainSearch(invocation, context, records.empty(), answered, reportCode, report);
    return 0;
}

// --- watch ---

namespace {

// Round 3 with one port and "waiting" gives "round 3, 1 adapter port present: waiting".
std::string status(unsigned long long round, std::size_t present, const char* doing) {
    return "round " + std::to_string(round) + ", " + std::to_string(present) +
           (present == 1 ? " adapter port" : " adapter ports") + " present: " + doing;
}

const char* const kStopNotice = "cvnt: stopping after the running search; Ctrl-C again quits now";

}  // namespace

int watch(const Invocation& invocation, CommandContext& context) {
    const std::unique_ptr<PluginApi> plugin = loadPlugin(invocation, context.platform);
    PluginSession session(*plugin);
    const std::string parameters = discoverText(*plugin, invocation);
    const std::unique_ptr<StopRequest> stop = context.platform.watchForStop();
    AdapterWatch ports(invocation.goneAfter);
    const bool json = invocation.format == OutputFormat::Json;
    const bool console = context.platform.outputIsConsole();
    bool stopped = false;
    unsigned long long round = 1;
    for (;; ++round) {
        if (round == 1 || invocation.intervalMs != 0) stop->setNotice(kStopNotice);
        const std::vector<std::string> records =
            searchAdapters(*plugin, context.platform, parameters, invocation.filter,
                           status(round, ports.present(), "searching"));
        // Every event of a round was seen when its search ended.
        const WallTime seen = context.platform.now();
        std::string text;
        for (const WatchEvent& event : ports.round(records)) {
            text += json ? output::watchJsonLine(event, round, wallTime::utcText(seen))
                         : wallTime::localTimeOfDay(seen) + " " + output::watchText(event);
        }
        if (json) text += output::watchRoundJsonLine(round, ports.present(), wallTime::utcText(seen));
        context.out << (console ? consoleText::lines(text) : text) << std::flush;
        if (invocation.rounds != 0 && round >= invocation.rounds) break;
        stopped = stop->requested();
        if (stopped) break;
        if (invocation.intervalMs != 0) {
            // A stop during the pause ends it at once: nothing to announce.
            stop->setNotice(std::string());
            const std::unique_ptr<ElapsedLine> line =
                context.platform.startElapsedLine(liveText::plain(status(round, ports.present(), "waiting")));
            stopped = stop->waitFor(invocation.intervalMs);
            if (stopped) break;
        }
    }
    session.finish();
    if (stopped) context.err << "cvnt: stopped after " << round << (round == 1 ? " round" : " rounds") << "\n";
    return 0;
}

// --- configure ---

namespace {

// The record to configure: the first of the MAC, or of the MAC and port. False when there is
// none, with the reason in `missing`.
bool chooseRecord(const std::vector<std::string>& records, const Invocation& invocation, std::string& device,
                  std::string& missing) {
    std::string ports;
    for (const std::string& record : records) {
        const RecordFields fields = RecordFields::parse(record);
        if (fields.value("MACUAA") != invocation.mac) continue;
        const std::string port = fields.value("ADAPTERPORT");
        if (invocation.port.empty() || port == invocation.port) {
            device = record;
            return true;
        }
        ports += (ports.empty() ? "" : ", ") + output::displayText(port);
    }
    if (ports.empty()) {
        missing = "no adapter with MAC address " + invocation.mac + " answered the search; nothing was configured";
    } else {
        missing = "adapter " + invocation.mac + " has no port " + invocation.port + " (its records name " + ports +
                  "); nothing was configured";
    }
    return false;
}

// Configure waits 10 s after the adapter accepted the change before its first search for it; a
// 1167 within that time and one search came before anything was sent (the in-use test takes up
// to 3 s of it, the search before the change one time-out, the adapter's answer to the packet
// up to 4 s). Once Configure has run that long, the change has been sent and accepted.
constexpr std::uint64_t kWaitBeforeFirstSearchMs = 10000;

const char* const kChangeSentLine =
    "The change was sent and accepted; the plug-in now searches for the adapter until it answers with its new "
    "settings: this can take minutes.\n";

// Keeps the sentence readable when a field has no value.
std::string shown(const RecordFields& fields, const char* name) {
    const std::string value = fields.value(name);
    return value.empty() ? "(none)" : output::displayText(value);
}

// The adapter's record that Configure left in the plug-in's table (that of its last search), or
// "" when it holds none.
std::string freshRecord(PluginApi& plugin, const Invocation& invocation, const std::string& port) {
    for (const std::string& record : enumerateAdapters(plugin, makeElement("MACUAA", invocation.mac))) {
        const RecordFields fields = RecordFields::parse(record);
        if (fields.value("MACUAA") != invocation.mac) continue;
        if (!port.empty() && fields.value("ADAPTERPORT") != port) continue;
        return record;
    }
    return std::string();
}

// "adapter MAC port P at IP" for the messages of configure.
std::string adapterText(const Invocation& invocation, const RecordFields& fields) {
    std::string text = "adapter " + invocation.mac;
    const std::string port = fields.value("ADAPTERPORT");
    if (!port.empty()) text += " port " + output::displayText(port);
    const std::string address = fields.value("IPADDRESS");
    if (!address.empty()) text += " at " + output::displayText(address);
    return text;
}

// configure --json: the result as one object on one line. `code` < 0 and an empty `record` are
// null: Configure was not called, no record is there.
std::string resultObject(const char* status, long long code, const std::string& text, const Invocation& invocation,
                         const std::string& record) {
    return std::string("{\"status\": ") + json::quote(status) +
           ", \"code\": " + (code < 0 ? std::string("null") : std::to_string(code)) +
           ", \"text\": " + json::quote(text) + ", \"mac\": " + json::quote(invocation.mac) +
           ", \"configuration\": " + json::quote(invocation.configuration) +
           ", \"record\": " + (record.empty() ? std::string("null") : json::object(RecordFields::parse(record))) +
           "}\n";
}

}  // namespace

int configure(const Invocation& invocation, CommandContext& context) {
    // Ctrl-C ends the search at once; once the change is under way the first one only says
    // that it waits, since the adapter may be taking its new settings.
    std::atomic<bool> changing{false};
    std::atomic<bool> warned{false};
    const std::unique_ptr<InterruptHandler> interrupts = context.platform.handleInterrupts([&] {
        if (!changing || warned.exchange(true)) {
            endInterrupted(context);
            return;
        }
        context.err << "cvnt: the adapter's settings are being changed; waiting for the change to end (Ctrl-C "
                       "again ends the program now, and the adapter may then have its new settings or its old)\n"
                    << std::flush;
    });
    const bool json = invocation.format == OutputFormat::Json;
    const std::unique_ptr<PluginApi> plugin = loadPlugin(invocation, context.platform);
    PluginSession session(*plugin);
    const std::string parameters = discoverText(*plugin, invocation);
    const std::vector<std::string> records =
        searchAdapters(*plugin, context.platform, parameters, makeElement("MACUAA", invocation.mac),
                       "finding adapter " + invocation.mac);
    std::string device;
    std::string missing;
    if (!chooseRecord(records, invocation, device, missing)) {
        if (json) context.out << resultObject("not-found", -1, missing, invocation, std::string()) << std::flush;
        throw std::runtime_error(missing);
    }
    const RecordFields fields = RecordFields::parse(device);
    const std::string port = fields.value("ADAPTERPORT");

    if (invocation.dryRun) {
        session.finish();
        if (json) {
            context.out << resultObject("dry-run", -1, "nothing was sent", invocation, device);
            return 0;
        }
        context.out << "Found " << adapterText(invocation, fields) << ". Configure would be called with its record\n  "
                    << output::displayText(device) << "\nand the settings\n  "
                    << output::displayText(invocation.configuration) << "\nNothing was sent (--dry-run).\n";
        return 0;
    }
    if (!json) {
        context.out << "Configuring " << adapterText(invocation, fields) << " with " << invocation.configuration << "\n"
                    << std::flush;
    }

    std::uint32_t code = 0;
    changing = true;
    const std::uint64_t sentAfterMs = kWaitBeforeFirstSearchMs + errors::searchTimeoutMs(parameters);
    const std::uint64_t started = context.platform.monotonicMilliseconds();
    {
        // The plug-in's own searches in Configure take the time-out of the search before.
        const LiveText wait = liveText::configureWait(invocation.mac, errors::searchTimeoutMs(parameters));
        std::unique_ptr<ElapsedLine> line = context.platform.startElapsedLine(wait);
        // Said only once the change is under way: a refusal (an invalid address, one in use, an
        // adapter not found again) comes back before. The line then goes on from where it was.
        const DelayedNotice sent(
            [&] {
                line.reset();
                (json ? context.err : context.out) << kChangeSentLine << std::flush;
                line = context.platform.startElapsedLine(
                    [wait, sentAfterMs](std::uint64_t elapsedMs) { return wait(sentAfterMs + elapsedMs); });
            },
            std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(sentAfterMs)));
        code = plugin->configure(device.c_str(), invocation.configuration.c_str());
    }
    const std::uint64_t took = context.platform.monotonicMilliseconds() - started;
    if (code != 0) {
        const CallFailure failure =
            code == errors::kAdapterNotFound && took > sentAfterMs
                ? CallFailure("Configure", code, errors::configureLostExplanation(invocation.mac))
                : CallFailure("Configure", code, errors::configureExplanation(code));
        if (json) {
            std::string text = errors::failureLine(failure.what(), code, context.platform.systemText(code)).substr(6);
            if (!failure.explanation().empty()) text += "; " + failure.explanation();
            context.out << resultObject("failed", code, text, invocation, freshRecord(*plugin, invocation, port))
                        << std::flush;
        }
        throw failure;
    }
    const std::string fresh = freshRecord(*plugin, invocation, port);
    session.finish();
    if (json) {
        context.out << resultObject("configured", 0, "adapter " + invocation.mac + " answers again with its new settings",
                                    invocation, fresh);
        return 0;
    }
    context.out << "Configured: adapter " << invocation.mac << " answers again with its new settings.\n";
    if (fresh.empty()) {
        context.out << "The plug-in holds no fresh record of it to show its settings.\n";
    } else {
        const RecordFields now = RecordFields::parse(fresh);
        context.out << "It now has address " << shown(now, "IPADDRESS") << ", netmask " << shown(now, "IPNETMASK")
                    << ", gateway " << shown(now, "IPGATEWAY") << ".\n";
    }
    return 0;
}

// --- resolve ---

int resolve(const Invocation& invocation, CommandContext& context) {
    const std::unique_ptr<PluginApi> plugin = loadPlugin(invocation, context.platform);
    PluginSession session(*plugin);
    const std::string address = resolvedText(*plugin, invocation.hostName);
    session.finish();

    if (address.empty()) throw std::runtime_error(output::displayText(invocation.hostName) + " does not resolve");
    context.out << address << "\n";
    return 0;
}

// --- register ---

namespace {

// The value under the key of PluginApi::storedSearchKey that holds the stored search.
const char* const kSearchValue = "Search";

// For messages only; the registry calls take the bare key and the value name.
std::string searchValuePath(const std::string& key) {
    return "HKEY_LOCAL_MACHINE\\" + key + " (value " + kSearchValue + ")";
}

// register --show: the plug-in is loaded for its file name only, not initialized.
int showStoredSearch(const Invocation& invocation, CommandContext& context) {
    // The plug-in is released at the end of this statement; key is a string of its own and stays
    // valid.
    const std::string key = loadPlugin(invocation, context.platform)->storedSearchKey();
    std::string text;
    const std::uint32_t code = context.platform.readMachineText(key, kSearchValue, text);
    // A missing value is an ordinary answer with status 0; every other nonzero code is a failure.
    if (code == errors::kNotFound) {
        context.out << "No search is stored for the service: " << searchValuePath(key) << " does not exist.\n";
        return 0;
    }
    if (code != 0) throw CallFailure("Reading " + searchValuePath(key), code);
    context.out << "The service's stored search, " << searchValuePath(key) << ":\n"
                << output::displayText(text) << "\n";
    return 0;
}

// register --clear: deletes the value; the keys above it stay, as the plug-in made them.
int clearStoredSearch(const Invocation& invocation, CommandContext& context) {
    const std::string key = loadPlugin(invocation, context.platform)->storedSearchKey();
    const std::uint32_t code = context.platform.deleteMachineValue(key, kSearchValue);
    // Clearing twice therefore succeeds both times.
    if (code == errors::kNotFound) {
        context.out << "No search was stored for the service (" << searchValuePath(key) << "); nothing to remove.\n";
        return 0;
    }
    if (code != 0) throw CallFailure("Removing " + searchValuePath(key), code, errors::clearExplanation(code));
    context.out << "Removed the service's stored search, " << searchValuePath(key) << ".\n";
    return 0;
}

}  // namespace

namespace {

// register --add and --remove: the stored search with one target more or less, stored again by
// RegisterRemoteSubnets; the rest of the stored text is kept as it is.
int changeStoredSearch(const Invocation& invocation, CommandContext& context, PluginApi& plugin,
                       const std::string& entry) {
    const std::string key = plugin.storedSearchKey();
    std::string stored;
    const std::uint32_t code = context.platform.readMachineText(key, kSearchValue, stored);
    if (code != 0 && code != errors::kNotFound) throw CallFailure("Reading " + searchValuePath(key), code);
    const bool adding = invocation.registerAction == RegisterAction::Add;
    if (code == errors::kNotFound && !adding) {
        throw std::runtime_error("no search is stored for the service (" + searchValuePath(key) +
                                 "); nothing to remove");
    }
    std::string text = code == 0 ? storedSearch::givenText(stored) : std::string();
    const std::string target = entry.substr(0, entry.size() - 1);  // without its ";"
    if (adding && !storedSearch::addEntry(text, entry)) {
        context.out << "The service's stored search already holds " << target << "; nothing was changed.\n";
        return 0;
    }
    if (!adding) {
        if (!storedSearch::removeEntry(text, entry)) {
            throw std::runtime_error("the service's stored search holds no entry for " + target +
                                     "; nothing was changed");
        }
        if (storedSearch::entryCount(text) == 0) {
            throw std::runtime_error("removing " + target + " would leave the stored search without a subnet or "
                                     "host, which the plug-in does not store; nothing was changed (--clear removes "
                                     "the whole search)");
        }
    }
    const std::uint32_t stores = plugin.registerRemoteSubnets(text.c_str());
    if (stores != 0) throw CallFailure("RegisterRemoteSubnets", stores, errors::registerExplanation(stores));
    context.out << (adding ? "Added " : "Removed ") << target << (adding ? " to" : " from")
                << " the service's stored search: the plug-in stored <LocalSubnets>1</LocalSubnets>"
                << output::displayText(text) << ", and the service accepted it.\n";
    return 0;
}

}  // namespace

int registerRemoteSubnets(const Invocation& invocation, CommandContext& context) {
    if (invocation.registerAction == RegisterAction::Show) return showStoredSearch(invocation, context);
    if (invocation.registerAction == RegisterAction::Clear) return clearStoredSearch(invocation, context);
    const std::unique_ptr<PluginApi> plugin = loadPlugin(invocation, context.platform);
    PluginSession session(*plugin);
    const bool single =
        invocation.registerAction == RegisterAction::Add || invocation.registerAction == RegisterAction::Remove;
    std::string text = invocation.registration;
    if (!invocation.hostNames.empty()) {
        const ResolvedNames addresses = resolveHostNames(*plugin, invocation);
        text = single ? invocation.registerOptions.changedEntry(addresses)
                      : invocation.registerOptions.parameterText(addresses);
    }
    if (single) {
        const int status = changeStoredSearch(invocation, context, *plugin, text);
        session.finish();
        return status;
    }
    const std::uint32_t code = plugin->registerRemoteSubnets(text.c_str());
    if (code != 0) throw CallFailure("RegisterRemoteSubnets", code, errors::registerExplanation(code));
    session.finish();
    context.out << "Registered: the plug-in stored <LocalSubnets>1</LocalSubnets>" << text
                << " as the service's search, and the service accepted it.\n";
    return 0;
}

// --- version ---

namespace {

std::string versionOf(const std::string& resource) {
    versionResource::FileVersion version{};
    if (!versionResource::fileVersion(resource, version)) return "(no version resource)";
    return versionResource::text(version);
}

}  // namespace

int version(const Invocation& invocation, CommandContext& context) {
    // Written and flushed before the plug-in is loaded, so the program's own version is shown even
    // if loading throws.
    context.out << "cvnt " << versionOf(context.platform.programVersionResource()) << "\n" << std::flush;
    const std::string path = pluginPath(invocation, context.platform);
    // No session is opened: the version is read without calling Initialize.
    const std::unique_ptr<PluginApi> plugin = context.platform.loadPlugin(path);
    context.out << "plug-in " << versionOf(plugin->versionResource()) << " (" << path << ")\n";
    return 0;
}

}  // namespace commands
