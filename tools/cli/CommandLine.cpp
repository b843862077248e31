#include "CommandLine.h"

#include <algorithm>
#include <optional>

#include "DiscoveryOptions.h"
#include "FilterText.h"
#include "Subcommand.h"
#include "SubcommandTable.h"
#include "UsageError.h"

namespace {

constexpr unsigned kEverywhere = 0;

struct OptionSpec {
    const char* name;
    unsigned group;  // OptionGroup bit, or kEverywhere
    bool takesValue;
    bool repeatable;
};

const OptionSpec kOptions[] = {
    {"--dll", kEverywhere, true, false},         {"--help", kEverywhere, false, false},
    {"-h", kEverywhere, false, false},           {"--timeout", kDiscoveryOptions, true, false},
    {"--local", kDiscoveryOptions, true, false}, {"--remote", kDiscoveryOptions, true, true},
    {"--unicast", kDiscoveryOptions, false, false}, {"--params", kDiscoveryOptions, true, false},
    {"--json", kOutputOptions, false, false},    {"--raw", kOutputOptions, false, false},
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
    if (tokens.mistake) throw UsageError(*tokens.mistake, command);
    if (command == nullptr) throw UsageError("no subcommand given");

    DiscoveryOptions discovery;
    FilterText filter;
    std::vector<const OptionSpec*> seen;
    bool formatGiven = false;
    for (const Token& token : tokens.options) {
        const OptionSpec& option = *token.option;
        const std::string name = option.name;
        if (option.group != kEverywhere && (command->accepts & option.group) == 0) {
            throw UsageError(std::string(command->name) + " does not take " + name, command);
        }
        if (!option.repeatable && std::find(seen.begin(), seen.end(), &option) != seen.end()) {
            throw UsageError(name + " is given twice", command);
        }
        seen.push_back(&option);
        try {
            if (name == "--dll") {
                if (token.text.empty()) throw UsageError("--dll needs a path");
                invocation.dllPath = token.text;
            } else if (name == "--timeout") {
                discovery.setTimeout(token.text);
            } else if (name == "--local") {
                discovery.setLocal(token.text);
            } else if (name == "--remote") {
                discovery.addRemote(token.text);
            } else if (name == "--unicast") {
                discovery.setUnicast();
            } else if (name == "--params") {
                discovery.setParameters(token.text);
            } else if (name == "--json" || name == "--raw") {
                if (formatGiven) throw UsageError("--json and --raw exclude each other");
                formatGiven = true;
                invocation.format = name == "--json" ? OutputFormat::Json : OutputFormat::Raw;
            }
        } catch (const UsageError& error) {
            throw UsageError(error.what(), command);
        }
    }
    for (const std::string& operand : operands) {
        if ((command->accepts & kFilterPairs) == 0) {
            throw UsageError(std::string(command->name) + " takes no operand '" + operand + "'", command);
        }
        try {
            filter.add(operand);
        } catch (const UsageError& error) {
            throw UsageError(error.what(), command);
        }
    }
    invocation.parameters = discovery.parameterText();
    invocation.filter = filter.text();
    return invocation;
}
