#include "CommandLine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "Commands.h"
#include "Errors.h"
#include "Options.h"

// --- the subcommand table and its help texts ---

namespace {

const Subcommand kSubcommands[] = {
    {"discover", "", "", "search for print-server adapters and print every adapter port found",
     "Searches the subnets chosen by the discovery options (by default the computer's own\n"
     "subnets) and prints every adapter port that answered; the table's \"No adapter found.\" goes\n"
     "to standard error. Ctrl-C ends the search at once with \"cvnt: interrupted\" and exit status\n"
     "130, so that a script cannot take it for an empty result.\n",
     "", kDiscoveryOptions | kDiscoveryParameters | kOutputOptions, &commands::discover},
    {"list", "", "[TAG=VALUE ...]", "search, then print the adapter ports whose records match TAG=VALUE pairs",
     "Every run of cvnt is a process of its own with a fresh plug-in, so list first runs the same\n"
     "discovery as discover (it takes the same discovery options) and then asks Enumerate for the\n"
     "records that hold every TAG=VALUE pair given. Tags are case-sensitive and values are compared\n"
     "byte for byte; TAG= also matches a record without TAG. Without pairs every record is listed.\n"
     "A MACUAA value is a MAC address in any form (000400a112c3, 00:04:00:A1:12:C3, 00-04-00-a1-12-c3,\n"
     "0004.00a1.12c3), matched as the records carry it. When no record matches, the table's message\n"
     "on standard error says how many adapter ports answered. Ctrl-C: as discover.\n"
     "Example: cvnt list --local off --remote 10.1.2.0/24 MACUAA=00:04:00:a1:12:c3\n",
     "", kDiscoveryOptions | kDiscoveryParameters | kOutputOptions | kFilterPairs, &commands::discover},
    {"watch", "", "[TAG=VALUE ...]", "search again and again and print the adapter ports that appear, change or go",
     "Runs the search of the discovery options again and again in one plug-in session, until\n"
     "stopped with Ctrl-C, and after each round prints what changed since the round before, one\n"
     "line each, after the local time of day at which the round's search ended (12:03:07.120):\n"
     "+ a port that appeared (MAC address, port, IP address, model), ~ one whose fields changed\n"
     "(each as NAME old -> new), - one that has not answered for --gone rounds. TAG=VALUE pairs\n"
     "watch only the records that hold them, as list does. On a console a status line shows the\n"
     "round and the ports present. Ctrl-C stops at once during the pause between rounds, and\n"
     "otherwise when the running search ends (the plug-in cannot be interrupted within a search;\n"
     "the program says so at once); then the plug-in is uninitialized and the exit status is 0.\n"
     "A second Ctrl-C ends the program without waiting, with \"cvnt: interrupted\" and exit\n"
     "status 130.\n"
     "Example: cvnt watch --local off --remote 10.1.2.0/24 --timeout 1000 --interval 5000\n",
     "watch options:\n"
     "  --gone N          report a port as gone after N rounds in a row without its answer\n"
     "                    (1 to 1000000, default 2, so that one lost answer does not make it flap)\n"
     "  --interval MS     wait MS milliseconds between rounds (0 to 2147483647, default 0: the\n"
     "                    time-outs of the search pace the rounds)\n"
     "  --rounds N        end by itself after N rounds (default: until stopped)\n"
     "  --json            JSON Lines: one object per event, {\"event\": \"appeared\" | \"changed\" |\n"
     "                    \"gone\", \"round\": N, \"time\": TIME, \"record\": {...}} with the record\n"
     "                    as discover --json writes it, and for a change \"changes\": [{\"field\":\n"
     "                    NAME, \"old\": VALUE, \"new\": VALUE}, ...] (null for a side without the\n"
     "                    field); after each round {\"event\": \"round\", \"round\": N, \"present\": M,\n"
     "                    \"time\": TIME}. TIME is RFC 3339 in UTC: \"2026-12-24T07:12:03.120Z\"\n",
     kDiscoveryOptions | kDiscoveryParameters | kWatchOptions | kFilterPairs, &commands::watch},
    {"configure", "--mac MACUAA [--port P] SETTINGS", "",
     "find one adapter, then change its IPv4 settings to DHCP or a static address",
     "Searches as discover does (the same discovery options) for the adapter with the MAC address\n"
     "given, takes its record (of --port P, or its first), and calls Configure with that record\n"
     "and the new settings. The plug-in checks the addresses, refuses a new address that already\n"
     "answers a ping, finds the adapter once more, sends it one configuration packet, and then\n"
     "searches for it until it answers again: up to 31 searches over about two and a half\n"
     "minutes, each as long as --timeout. No adapter with that MAC: nothing is sent, exit status 1.\n"
     "Done, it lists the adapter's fresh record and prints the address, netmask and gateway it now\n"
     "has. Ctrl-C during the search ends at once (exit status 130); during the change itself the\n"
     "first Ctrl-C only says that it waits for the change to end, and a second ends at once.\n"
     "Example: cvnt configure --local off --remote 10.1.2.0/24 --mac 000400a112c3 --address 10.1.2.40\n",
     "configure options:\n"
     "  --mac MACUAA      the adapter's MAC address: twelve hexadecimal digits, bare, as pairs\n"
     "                    joined by ':' or '-', or as groups of four joined by '.' (required)\n"
     "  --port P          configure through the record of port P (default: the MAC's first record)\n"
     "SETTINGS, one of:\n"
     "  --dhcp            let the adapter take its address from a DHCP server\n"
     "  --address A       the static address A, dotted decimal\n"
     "  --mask M          the static netmask: dotted, or a prefix length 1 to 31\n"
     "  --gateway G       the static gateway G; it cannot be empty (the plug-in refuses an empty\n"
     "                    gateway, so it cannot clear one)\n"
     "                    --address, --mask and --gateway go together or alone: a setting left out\n"
     "                    keeps the adapter's current value\n"
     "  --params TEXT     pass TEXT to Configure as it is, instead of the options above\n"
     "                    (<IPADDRSOURCE>1</IPADDRSOURCE>, <IPADDRESS>A</IPADDRESS>, ...)\n",
     kDiscoveryOptions | kConfigureOptions, &commands::configure},
    {"resolve", "", "NAME", "print the IPv4 address of a host name, as the plug-in resolves it",
     "Calls ResolveHostName and prints the dotted-decimal address of NAME (a host name or a\n"
     "dotted-decimal address); a name that does not resolve gives exit status 1.\n",
     "", kHostOperand, &commands::resolve},
    {"register", "(--remote SUBNET ... | --params TEXT | --show | --clear)", "",
     "store, show or remove the remote subnets of the service's own searches",
     "Calls RegisterRemoteSubnets: the plug-in stores <LocalSubnets>1</LocalSubnets> and the text\n"
     "as the value Search under HKEY_LOCAL_MACHINE\\Software\\Corvane Tools\\Pcm\\Shared\\Nlt3\\\n"
     "Settings\\Ncf (which needs an elevated prompt), then asks the service, through its client\n"
     "library cvntpcmc.dll beside the plug-in, for a discovery. --show prints the search stored\n"
     "(every account may read it) and --clear removes it (an elevated prompt again); the key follows\n"
     "from the plug-in's file name, as the plug-in itself works it out.\n"
     "Example: cvnt register --remote 10.20.0.0/16 --remote 192.168.7.15\n",
     "register options:\n"
     "  --remote SUBNET   a subnet for the service's searches, as discover reads it; repeatable\n"
     "  --params TEXT     pass TEXT to RegisterRemoteSubnets as it is, instead of --remote (the\n"
     "                    plug-in refuses a text without a RemoteSubnets value)\n"
     "  --show            print the search stored for the service, and where it is stored\n"
     "  --clear           remove the stored search, so that the service no longer reads it\n",
     kRegisterOptions, &commands::registerRemoteSubnets},
};

const char* const kProgramSynopsis = "usage: cvnt [--dll PATH] SUBCOMMAND [options]   cvnt [--dll PATH] --version\n";

const char* const kDiscoveryHelp =
    "discovery options:\n"
    "  --timeout MS      wait MS milliseconds for answers on each subnet (1 to 2147483647;\n"
    "                    the plug-in waits 2000 without it)\n"
    "  --local on|off    search the computer's own subnets (default on)\n"
    "  --remote SUBNET   search SUBNET too: ADDR/MASK or ADDR:MASK, the mask dotted or a prefix\n"
    "                    length (10.1.0.0/16, 10.1.0.0:255.255.0.0), or ADDR alone for one host;\n"
    "                    repeatable\n"
    "  --targets FILE    search the targets of FILE too: one a line in the forms of --remote, or\n"
    "                    sweep RANGE as --sweep takes it; blank lines and # comments are ignored;\n"
    "                    repeatable, and combines with --remote (a Windows command line holds\n"
    "                    at most 8191 characters)\n"
    "                    --local off needs a --remote or --targets entry: a search of nothing\n"
    "                    is refused\n"
    "  --unicast         send to each --remote address itself, not to its subnet's broadcast address\n"
    "  --parallel N      search up to N subnets at once (1 to 1024, default 64; 1024 for a sweep);\n"
    "                    each still gets its whole time-out, so n subnets take about n/N\n"
    "                    time-outs instead of n, with the same records in the same order.\n"
    "                    --parallel 1 searches one subnet after another, which stays the\n"
    "                    plug-in's default for the service's own searches\n"
    "  --queries N       send each subnet's query N times within its time-out (1 to 8; default 2,\n"
    "                    1 for configure's search), so that a lost datagram does not hide an\n"
    "                    adapter; --queries 1 is the service's own way\n"
    "  --sweep RANGE     search every host address of RANGE (ADDR/MASK or ADDR:MASK, all but its\n"
    "                    network and broadcast addresses) by unicast, where routers stop directed\n"
    "                    broadcasts; implies --local off and refuses --remote without --unicast;\n"
    "                    repeatable; more than a /16 needs --allow-large\n"
    "  --rate N          send at most N queries a second over the whole search (default 2000 for\n"
    "                    a sweep, otherwise unpaced)\n"
    "  --allow-large     let the sweeps search more than 65534 hosts\n";

const char* const kDiscoveryParametersHelp =
    "  --params TEXT     pass TEXT to Discover as it is, instead of the options above (the empty\n"
    "                    text searches the computer's own subnets; a text without\n"
    "                    <LocalSubnets>1</LocalSubnets> or a RemoteSubnets entry is refused)\n";

const char* const kOutputHelp =
    "output (one of):\n"
    "  (default)         a table, one row per adapter port, in the plug-in's order: MAC address,\n"
    "                    port, IP address, netmask, gateway, model and port status (where the\n"
    "                    records carry them), then the tags that more than half of the records\n"
    "                    carry, as many as fit in the console's width (120 characters when the\n"
    "                    output is not a console); a line on standard error says how many tags\n"
    "                    it leaves out. Text in UTF-8 is shown as such, other bytes 0x80 to 0xff\n"
    "                    as the characters U+0080 to U+00FF; the bytes of control characters\n"
    "                    (C0, DEL, C1) and \\ are shown as \\xNN\n"
    "  --json            a JSON array, one object per record, tag to value in record order (a tag\n"
    "                    that occurs twice keeps its first value, as the plug-in reads it), every\n"
    "                    tag; ASCII, with UTF-8 text as \\u escapes of its characters and other\n"
    "                    bytes 0x80 to 0xff as \\u0080 to \\u00ff\n"
    "  --raw             the plug-in's record texts as they are, one per line (on a console,\n"
    "                    control characters and \\ are shown as \\xNN, as in the table)\n"
    "  --csv             comma-separated values (RFC 4180) for spreadsheets: a header row of the\n"
    "                    columns by tag name (MACUAA, ADAPTERPORT, IPADDRESS, IPNETMASK, IPGATEWAY,\n"
    "                    SUBNETADDRESS, then every other tag), one row per adapter port, CR LF\n"
    "                    line ends, UTF-8 with the characters of --json. A cell that begins with\n"
    "                    =, +, -, @, a tab or a carriage return is written with a leading ' so\n"
    "                    that a spreadsheet does not run it as a formula (CSV injection)\n"
    "  --csv-raw         as --csv, without the leading ', for programs that read the file\n"
    "and for the table, --csv and --csv-raw:\n"
    "  --columns TAG,... these columns, in this order, by tag name (a tag no record carries gives\n"
    "                    an empty column)\n";

const char* const kCommonHelp =
    "  --dll PATH        load the plug-in from PATH instead of cvntncf.dll beside cvnt.exe\n"
    "  --help, -h        print this help (so do -? and /?)\n"
    "  --version         print the versions of cvnt.exe and of the plug-in (from their version\n"
    "                    resources) and do nothing else\n";

const char* const kExitHelp =
    "exit status: 0 done; 1 the plug-in could not be loaded, an export returned an error (its\n"
    "code and text are printed), or what was asked for was not found (no adapter with the MAC\n"
    "address, a name that does not resolve); 2 bad usage (a search of nothing included); 130\n"
    "interrupted by Ctrl-C\n";

std::string synopsis(const Subcommand& command) {
    std::string text = std::string("usage: cvnt ") + command.name;
    if (*command.required != '\0') text += std::string(" ") + command.required;
    if (command.accepts & kDiscoveryOptions) text += " [discovery options]";
    if (command.accepts & kOutputOptions) text += " [--json | --raw | --csv | --csv-raw] [--columns TAG,...]";
    if (command.accepts & kWatchOptions) text += " [--gone N] [--interval MS] [--rounds N] [--json]";
    text += " [--dll PATH]";
    if (*command.operands != '\0') text += std::string(" ") + command.operands;
    return text + "\n";
}

}  // namespace

namespace subcommands {

const Subcommand* begin() { return std::begin(kSubcommands); }

const Subcommand* end() { return std::end(kSubcommands); }

const Subcommand* find(const std::string& name) {
    for (const Subcommand* command = begin(); command != end(); ++command) {
        if (name == command->name) return command;
    }
    return nullptr;
}

std::string usage(const Subcommand* command) {
    if (command == nullptr) {
        std::string text = kProgramSynopsis;
        text += "subcommands:";
        for (const Subcommand* c = begin(); c != end(); ++c) text += std::string(" ") + c->name;
        return text + "\nRun 'cvnt --help' for more.\n";
    }
    return synopsis(*command) + "Run 'cvnt " + command->name + " --help' for more.\n";
}

std::string help(const Subcommand* command) {
    if (command == nullptr) {
        std::string text = kProgramSynopsis;
        text +=
            "\nLoads the network transport plug-in cvntncf.dll (from the folder of cvnt.exe, or --dll PATH)\n"
            "and drives its exports as the printer communication service does.\n\nsubcommands:\n";
        for (const Subcommand* c = begin(); c != end(); ++c) {
            std::string name = c->name;
            name.resize(11, ' ');
            text += "  " + name + c->summary + "\n";
        }
        text += "\noptions:\n";
        text += kCommonHelp;
        text += "\nRun 'cvnt SUBCOMMAND --help' for the options of one subcommand.\n";
        return text + kExitHelp;
    }
    std::string text = synopsis(*command) + "\n" + command->description + "\n";
    if (*command->options != '\0') text += std::string(command->options) + "\n";
    if (command->accepts & kDiscoveryOptions) {
        text += kDiscoveryHelp;
        if (command->accepts & kDiscoveryParameters) text += kDiscoveryParametersHelp;
        text += "\n";
    }
    if (command->accepts & kOutputOptions) text += std::string(kOutputHelp) + "\n";
    text += std::string("other options:\n") + kCommonHelp + "\n";
    return text + kExitHelp;
}

}  // namespace subcommands

// --- the parser ---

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
    {"-?", kEverywhere, false, false},
    {"/?", kEverywhere, false, false},  // the Windows habit
    {"--version", kEverywhere, false, false},
    {"--timeout", kDiscoveryOptions, true, false},
    {"--local", kDiscoveryOptions, true, false},
    {"--remote", kDiscoveryOptions | kRegisterOptions, true, true},
    {"--targets", kDiscoveryOptions, true, true},
    {"--unicast", kDiscoveryOptions, false, false},
    {"--parallel", kDiscoveryOptions, true, false},
    {"--queries", kDiscoveryOptions, true, false},
    {"--rate", kDiscoveryOptions, true, false},
    {"--sweep", kDiscoveryOptions, true, true},
    {"--allow-large", kDiscoveryOptions, false, false},
    {"--params", kDiscoveryParameters | kConfigureOptions | kRegisterOptions, true, false},
    {"--json", kOutputOptions | kWatchOptions, false, false},
    {"--raw", kOutputOptions, false, false},
    {"--csv", kOutputOptions, false, false},
    {"--csv-raw", kOutputOptions, false, false},
    {"--columns", kOutputOptions, true, false},
    {"--gone", kWatchOptions, true, false},
    {"--interval", kWatchOptions, true, false},
    {"--rounds", kWatchOptions, true, false},
    {"--mac", kConfigureOptions, true, false},
    {"--port", kConfigureOptions, true, false},
    {"--dhcp", kConfigureOptions, false, false},
    {"--address", kConfigureOptions, true, false},
    {"--mask", kConfigureOptions, true, false},
    {"--gateway", kConfigureOptions, true, false},
    {"--show", kRegisterOptions, false, false},
    {"--clear", kRegisterOptions, false, false},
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
        if (optionsEnded || argument.size() < 2 || (argument[0] != '-' && argument != "/?")) {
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
            if (std::strcmp(option->name, "--help") == 0 || std::strcmp(option->name, "-h") == 0 ||
                std::strcmp(option->name, "-?") == 0 || std::strcmp(option->name, "/?") == 0) {
                tokens.help = true;
            }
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

namespace commandLine {

Invocation parse(const std::vector<std::string>& arguments, const FileReader& readFile) {
    Tokens tokens = tokenize(arguments);
    Invocation invocation;
    std::vector<std::string>& operands = tokens.operands;

    // "cvnt help [SUBCOMMAND]" is "cvnt [SUBCOMMAND] --help".
    if (!operands.empty() && operands.front() == "help") {
        tokens.help = true;
        operands.erase(operands.begin());
    }
    if (!operands.empty()) {
        invocation.command = subcommands::find(operands.front());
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

    // The program's own searches send two queries a pass; configure's search is the one
    // before a change, made as the service would make it.
    DiscoveryOptions discovery(std::string(command->name) == "configure" ? 1 : 2);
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
            } else if (name == "--targets") {
                if (value.empty()) throw UsageError("--targets needs a file name");
                if (!readFile) throw UsageError("--targets cannot read files here");
                discovery.addTargets(value, readFile(value));
            } else if (name == "--unicast") {
                discovery.setUnicast();
            } else if (name == "--parallel") {
                discovery.setParallel(value);
            } else if (name == "--queries") {
                discovery.setQueries(value);
            } else if (name == "--rate") {
                discovery.setRate(value);
            } else if (name == "--sweep") {
                discovery.addSweep(value);
            } else if (name == "--allow-large") {
                discovery.allowLargeSweeps();
            } else if (name == "--params") {
                if (accepts & kDiscoveryParameters) {
                    discovery.setParameters(value);
                } else if (accepts & kConfigureOptions) {
                    configure.setParameters(value);
                } else {
                    registration.setParameters(value);
                }
            } else if (name == "--json" || name == "--raw" || name == "--csv" || name == "--csv-raw") {
                if (formatGiven) throw UsageError("--json, --raw, --csv and --csv-raw exclude each other");
                formatGiven = true;
                invocation.format = name == "--json"  ? OutputFormat::Json
                                    : name == "--raw" ? OutputFormat::Raw
                                                      : OutputFormat::Csv;
                invocation.csvRaw = name == "--csv-raw";
            } else if (name == "--columns") {
                invocation.columns = columnList(value);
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
            } else if (name == "--show") {
                registration.setShow();
            } else if (name == "--clear") {
                registration.setClear();
            }
        });
    }
    if (!invocation.columns.empty() &&
        (invocation.format == OutputFormat::Json || invocation.format == OutputFormat::Raw)) {
        throw UsageError("--columns chooses the columns of the table and of --csv; --json and --raw keep every tag",
                         command);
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
        invocation.registerAction = registration.action();
    }
    if (accepts & kDiscoveryOptions) forCommand([&] { discovery.check(); });
    invocation.goneAfter = watch.goneAfter();
    invocation.intervalMs = watch.intervalMs();
    invocation.rounds = watch.rounds();
    invocation.parameters = discovery.parameterText();
    invocation.filter = filter.text();
    return invocation;
}

}  // namespace commandLine
