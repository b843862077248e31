#include "CommandLine.h"

#include <algorithm>
#include <optional>

#include "ConfigureOptions.h"
#include "DiscoveryOptions.h"
#include "FilterText.h"
#include "RegisterOptions.h"
#include "Subcommand.h"
#include "SubcommandTable.h"
#include "UsageError.h"
#include "WatchOptions.h"

namespace {

constexpr unsigned kEverywhere = 0;

struct OptionSpec {
    const char* name;
    unsigned groups;  // OptionGroup bits of the subcommands that take it, or kEverywhere
    bool takesValue;
    bool repeatable;
};

const OptionSpec kOptions[] = {
    {"--dll", kEverywhere, true, false},
    {"--help", kEverywhere, false, false},
    {"-h", kEverywhere, false, false},
    {"--version", kEverywhere, false, false},
    {"--timeout", kDiscoveryOptions, true, false},
    {"--local", kDiscoveryOptions, true, false},
    {"--remote", kDiscoveryOptions | kRegisterOptions, true, true},
    {"--unicast", kDiscoveryOptions, false, false},
    {"--parallel", kDiscoveryOptions, true, false},
    {"--params", kDiscoveryParameters | kConfigureOptions | kRegisterOptions, true, false},
    {"--json", kOutputOptions | kWatchOptions, false, false},
    {"--raw", kOutputOptions, false, false},
    {"--csv", kOutputOptions, false, false},
    {"--gone", kWatchOptions, true, false},
    {"--interval", kWatchOptions, true, false},
    {"--rounds", kWatchOptions, true, false},
    {"--mac", kConfigureOptions, true, false},
    {"--port", kConfigureOptions, true, false},
    {"--dhcp", kConfigureOptions, false, false},
    {"--address", kConfigureOptions, true, false},
    {"--mask", kConfigureOptions, true, false},
    {"--gateway", kConfigureOptions, true, false},
};

const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& option : kOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

struct Token {
    const OptionSpec* option;  // null: an operand
    std::string text;          // the option's value, or the operand
};

// The arguments as options and operands. The first mistake is kept rather than thrown, so
// that a --help further on still wins.
struct Tokens {
    std::vector<Token> options;
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;
    std::optional<std::string> mistake;
};

Tokens tokenize(const std::vector<std::string>& arguments) {
    Tokens tokens;
    auto note = [&](const std::string& mistake) {
        if (!tokens.mistake) tokens.mistake = mistake;
    };
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            tokens.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionSpec* option = findOption(name);
        if (option == nullptr) {
            note("unknown option " + name);
            continue;
        }
        if (!option->takesValue) {
            if (equals != std::string::npos) note(name + " takes no value");
            if (option->name == std::string("--help") || option->name == std::string("-h")) tokens.help = true;
            if (option->name == std::string("--version")) tokens.version = true;
            tokens.options.push_back({option, std::string()});
            continue;
        }
        if (equals != std::string::npos) {
            tokens.options.push_back({option, argument.substr(equals + 1)});
        } else if (index + 1 < arguments.size()) {
            tokens.options.push_back({option, arguments[++index]});
        } else {
            note(name + " needs a value");
        }
    }
    return tokens;
}

}  // namespace

Invocation CommandLine::parse(const std::vector<std::string>& arguments) {
    Tokens tokens = tokenize(arguments);
    Invocation invocation;
    std::vector<std::string>& operands = tokens.operands;

    // "cvnt help [SUBCOMMAND]" is "cvnt [SUBCOMMAND] --help".
    if (!operands.empty() && operands.front() == "help") {
        tokens.help = true;
        operands.erase(operands.begin());
    }
    if (!operands.empty()) {
        invocation.command = SubcommandTable::find(operands.front());
        if (invocation.command == nullptr) throw UsageError("unknown subcommand '" + operands.front() + "'");
        operands.erase(operands.begin());
    }
    const Subcommand* command = invocation.command;
    if (tokens.help) {
        invocation.help = true;
        return invocation;
    }
    if (tokens.version) {
        // The versions need nothing but --dll, which is read even when given twice.
        for (const Token& token : tokens.options) {
            if (token.option->name == std::string("--dll")) invocation.dllPath = token.text;
        }
        invocation.version = true;
        return invocation;
    }
    if (tokens.mistake) throw UsageError(*tokens.mistake, command);
    if (command == nullptr) throw UsageError("no subcommand given");

    DiscoveryOptions discovery;
    ConfigureOptions configure;
    RegisterOptions registration;
    WatchOptions watch;
    FilterText filter;
    std::vector<const OptionSpec*> seen;
    bool formatGiven = false;
    const unsigned accepts = command->accepts;
    // A usage error of a value names this subcommand's usage.
    auto forCommand = [command](const auto& step) {
        try {
            step();
        } catch (const UsageError& error) {
            throw UsageError(error.what(), command);
        }
    };
    for (const Token& token : tokens.options) {
        const OptionSpec& option = *token.option;
        const std::string name = option.name;
        if (option.groups != kEverywhere && (accepts & option.groups) == 0) {
            throw UsageError(std::string(command->name) + " does not take " + name, command);
        }
        if (!option.repeatable && std::find(seen.begin(), seen.end(), &option) != seen.end()) {
            throw UsageError(name + " is given twice", command);
        }
        seen.push_back(&option);
        const std::string& value = token.text;
        forCommand([&] {
            if (name == "--dll") {
                if (value.empty()) throw UsageError("--dll needs a path");
                invocation.dllPath = value;
            } else if (name == "--timeout") {
                discovery.setTimeout(value);
            } else if (name == "--local") {
                discovery.setLocal(value);
            } else if (name == "--remote") {
                if (accepts & kDiscoveryOptions) {
                    discovery.addRemote(value);
                } else {
                    registration.addRemote(value);
                }
            } else if (name == "--unicast") {
                discovery.setUnicast();
            } else if (name == "--parallel") {
                discovery.setParallel(value);
            } else if (name == "--params") {
                if (accepts & kDiscoveryParameters) {
                    discovery.setParameters(value);
                } else if (accepts & kConfigureOptions) {
                    configure.setParameters(value);
                } else {
                    registration.setParameters(value);
                }
            } else if (name == "--json" || name == "--raw" || name == "--csv") {
                if (formatGiven) throw UsageError("--json, --raw and --csv exclude each other");
                formatGiven = true;
                invocation.format = name == "--json"  ? OutputFormat::Json
                                    : name == "--raw" ? OutputFormat::Raw
                                                      : OutputFormat::Csv;
            } else if (name == "--gone") {
                watch.setGone(value);
            } else if (name == "--interval") {
                watch.setInterval(value);
            } else if (name == "--rounds") {
                watch.setRounds(value);
            } else if (name == "--mac") {
                configure.setMac(value);
            } else if (name == "--port") {
                configure.setPort(value);
            } else if (name == "--dhcp") {
                configure.setDhcp();
            } else if (name == "--address") {
                configure.setAddress(value);
            } else if (name == "--mask") {
                configure.setMask(value);
            } else if (name == "--gateway") {
                configure.setGateway(value);
            }
        });
    }
    if (accepts & kHostOperand) {
        if (operands.empty() || operands.front().empty()) {
            throw UsageError(std::string(command->name) + " needs a host name", command);
        }
        if (operands.size() > 1) {
            throw UsageError(std::string(command->name) + " takes one host name, not also '" + operands[1] + "'",
                             command);
        }
        invocation.hostName = operands.front();
    } else {
        for (const std::string& operand : operands) {
            if ((accepts & kFilterPairs) == 0) {
                throw UsageError(std::string(command->name) + " takes no operand '" + operand + "'", command);
            }
            forCommand([&] { filter.add(operand); });
        }
    }
    if (accepts & kConfigureOptions) {
        forCommand([&] { configure.check(); });
        invocation.mac = configure.mac();
        invocation.port = configure.port();
        invocation.configuration = configure.parameterText();
    }
    if (accepts & kRegisterOptions) {
        forCommand([&] { invocation.registration = registration.parameterText(); });
    }
    invocation.goneAfter = watch.goneAfter();
    invocation.intervalMs = watch.intervalMs();
    invocation.rounds = watch.rounds();
    invocation.parameters = discovery.parameterText();
    invocation.filter = filter.text();
    return invocation;
}
