#include "CommandLine.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "Commands.h"
#include "Errors.h"
#include "Options.h"

// --- the subcommands ---

namespace {

const Subcommand kSubcommands[] = {
    {"discover", "", "", "search for print-server adapters and print every adapter port found",
     "Searches the subnets chosen by the discovery options (by default the computer's own\n"
     "subnets) and prints every adapter port that answered; the table's \"No adapter found.\" goes\n"
     "to standard error. Ctrl-C ends the search at once with \"cvnt: interrupted\" and exit status\n"
     "130, so that a script cannot take it for an empty result.\n",
     kDiscoveryOptions | kDiscoveryParameters | kOutputOptions | kReportOption, &commands::discover},
    {"list", "", "[TAG=VALUE ...]", "search, then print the adapter ports whose records match TAG=VALUE pairs",
     "Every run of cvnt is a process of its own with a fresh plug-in, so list first runs the same\n"
     "discovery as discover (it takes the same discovery options) and then asks Enumerate for the\n"
     "records that hold every TAG=VALUE pair given. Tags are case-sensitive and values are compared\n"
     "byte for byte; TAG= also matches a record without TAG. Without pairs every record is listed.\n"
     "A MACUAA value is a MAC address in any form (000400a112c3, 00:04:00:A1:12:C3, 00-04-00-a1-12-c3,\n"
     "0004.00a1.12c3), matched as the records carry it. When no record matches, the table's message\n"
     "on standard error says how many adapter ports answered. Ctrl-C: as discover.\n"
     "Example: cvnt list --local off --remote 10.1.2.0/24 MACUAA=00:04:00:a1:12:c3\n",
     kDiscoveryOptions | kDiscoveryParameters | kOutputOptions | kFilterPairs | kReportOption, &commands::discover},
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
     kDiscoveryOptions | kDiscoveryParameters | kWatchOptions | kFilterPairs, &commands::watch},
    {"configure", "--mac MACUAA [--port P] SETTINGS [--dry-run] [--json]", "",
     "find one adapter, then change its IPv4 settings to DHCP or a static address",
     "Searches as discover does (the same discovery options) for the adapter with the MAC address\n"
     "given, takes its record (of --port P, or its first), and calls Configure with that record\n"
     "and the new settings. The plug-in checks the addresses, refuses a new address that already\n"
     "answers a ping, finds the adapter once more, sends it one configuration packet, and then\n"
     "searches for it until it answers again: up to 31 searches over about two and a half\n"
     "minutes, each as long as --timeout; once the change is under way the program says so. No\n"
     "adapter with that MAC: nothing is sent, exit status 1. Done, it lists the adapter's fresh\n"
     "record and prints the address, netmask and gateway it now has. --dry-run stops before\n"
     "Configure: it prints the adapter's record and the text Configure would be given, and sends\n"
     "no configuration packet (the search still sends its queries). Ctrl-C during the search ends\n"
     "at once (exit status 130); during the change itself the first Ctrl-C only says that it waits\n"
     "for the change to end, and a second ends at once.\n"
     "Example: cvnt configure --local off --remote 10.1.2.0/24 --mac 000400a112c3 --address 10.1.2.40\n",
     kDiscoveryOptions | kConfigureOptions, &commands::configure},
    {"resolve", "", "NAME", "print the IPv4 address of a host name, as the plug-in resolves it",
     "Calls ResolveHostName and prints the dotted-decimal address of NAME (a host name or a\n"
     "dotted-decimal address); a name that does not resolve gives exit status 1.\n",
     kHostOperand, &commands::resolve},
    {"register", "(--remote SUBNET ... | --targets FILE ... | --params TEXT | --add T | --remove T | --show | --clear)",
     "", "store, change, show or remove the remote subnets of the service's own searches",
     "Calls RegisterRemoteSubnets: the plug-in stores <LocalSubnets>1</LocalSubnets> and the text\n"
     "as the value Search under HKEY_LOCAL_MACHINE\\Software\\Corvane Tools\\Pcm\\Shared\\Nlt3\\\n"
     "Settings\\Ncf (which needs an elevated prompt), then asks the service, through its client\n"
     "library cvntpcmc.dll beside the plug-in, for a discovery. --show prints the search stored\n"
     "(every account may read it) and --clear removes it (an elevated prompt again); the key follows\n"
     "from the plug-in's file name, as the plug-in itself works it out. --add and --remove change\n"
     "one target of the stored search and keep the rest of it as it is.\n"
     "Example: cvnt register --remote 10.20.0.0/16 --remote 192.168.7.15\n"
     "         cvnt register --add 10.20.9.0/24\n",
     kRegisterOptions, &commands::registerRemoteSubnets},
};

// --- the options ---

// What the options of one command line fill in, for the checks that follow them.
struct ParseState {
    // The invocation and the reader are held by reference and must outlive the state. The query
    // count is passed in because it depends on the subcommand.
    ParseState(Invocation& invocationToFill, const commandLine::FileReader& fileReader, unsigned defaultQueries)
        : invocation(invocationToFill), readFile(fileReader), discovery(defaultQueries) {}

    // Setters of simple options write here directly; the option classes below collect their values
    // until all options are read.
    Invocation& invocation;
    // May be empty; the setter of --targets tests it before calling it.
    const commandLine::FileReader& readFile;
    DiscoveryOptions discovery;
    ConfigureOptions configure;
    RegisterOptions registration;
    WatchOptions watch;
    // Kept apart from the invocation's format, whose value alone would not tell whether an option
    // chose it.
    bool formatGiven = false;
};

// An option's effect: it stores its value (empty for an option without one) in the state, or
// throws UsageError saying what is wrong with it.
using Setter = void (*)(ParseState& state, const std::string& value);

// --help and --version are found before the other options are read, and end the parse.
enum class OptionRole { Sets, AsksHelp, AsksVersion };

// Has no bit set, so a mask test with & can never match it. Code that looks at a row's group has
// to compare with it by ==.
constexpr unsigned kEverywhere = 0;

// One row of the option table. An option that means something else to another group of
// subcommands (--remote, --params, --json) has a row for each group; no subcommand takes two
// of them. The help of a subcommand prints the rows of the groups it takes, in table order.
struct OptionRow {
    const char* name;        // null: a line of the help alone (the output's default)
    const char* value;       // what the help calls its value ("MS"); null: it takes no value
    unsigned group;          // the OptionGroup bit of the subcommands that take it, or kEverywhere
    bool repeatable;         // false: given twice is a usage error
    Setter set;              // null for --help and --version, which set nothing
    const char* help;        // its help: lines joined by "\n", the first beside the option's
                             // name and value; null: not in the help (-h, -? and /?)
    const char* heading = nullptr;  // a line of the help before the option's own
    const char* label = nullptr;    // the left column of its help, when not "NAME VALUE"
    // Read while the arguments are split, before a setter is called.
    OptionRole role = OptionRole::Sets;
};

// These two names make the repeatable column of the table readable.
constexpr bool kOnce = false;
constexpr bool kRepeatable = true;

// The format options exclude each other; --json is also watch's one output option.
void chooseFormat(ParseState& state, OutputFormat format, bool csvRaw) {
    if (state.formatGiven) throw UsageError("--json, --raw, --csv, --csv-raw and --xlsx exclude each other");
    state.formatGiven = true;
    state.invocation.format = format;
    state.invocation.csvRaw = csvRaw;
}

// The bytes of a --targets file, read with the parse's file reader.
std::string readTargetsFile(ParseState& state, const std::string& path) {
    if (path.empty()) throw UsageError("--targets needs a file name");
    if (!state.readFile) throw UsageError("--targets cannot read files here");
    return state.readFile(path);
}

const OptionRow kOptions[] = {
    // watch
    {"--gone", "N", kWatchOptions, kOnce, [](ParseState& s, const std::string& v) { s.watch.setGone(v); },
     "report a port as gone after N rounds in a row without its answer\n"
     "(1 to 1000000, default 2, so that one lost answer does not make it flap)"},
    {"--interval", "MS", kWatchOptions, kOnce, [](ParseState& s, const std::string& v) { s.watch.setInterval(v); },
     "wait MS milliseconds between rounds (0 to 2147483647, default 0: the\n"
     "time-outs of the search pace the rounds)"},
    {"--rounds", "N", kWatchOptions, kOnce, [](ParseState& s, const std::string& v) { s.watch.setRounds(v); },
     "end by itself after N rounds (default: until stopped)"},
    {"--json", nullptr, kWatchOptions, kOnce,
     [](ParseState& s, const std::string&) { chooseFormat(s, OutputFormat::Json, false); },
     "JSON Lines: one object per event, {\"event\": \"appeared\" | \"changed\" |\n"
     "\"gone\", \"round\": N, \"time\": TIME, \"record\": {...}} with the record\n"
     "as discover --json writes it, and for a change \"changes\": [{\"field\":\n"
     "NAME, \"old\": VALUE, \"new\": VALUE}, ...] (null for a side without the\n"
     "field); after each round {\"event\": \"round\", \"round\": N, \"present\": M,\n"
     "\"time\": TIME}. TIME is RFC 3339 in UTC: \"2026-12-24T07:12:03.120Z\""},

    // configure
    {"--mac", "MACUAA", kConfigureOptions, kOnce, [](ParseState& s, const std::string& v) { s.configure.setMac(v); },
     "the adapter's MAC address: twelve hexadecimal digits, bare, as pairs\n"
     "joined by ':' or '-', or as groups of four joined by '.' (required)"},
    {"--port", "P", kConfigureOptions, kOnce, [](ParseState& s, const std::string& v) { s.configure.setPort(v); },
     "configure through the record of port P (default: the MAC's first record)"},
    {"--dhcp", nullptr, kConfigureOptions, kOnce, [](ParseState& s, const std::string&) { s.configure.setDhcp(); },
     "let the adapter take its address from a DHCP server", "SETTINGS, one of:"},
    {"--address", "A", kConfigureOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.configure.setAddress(v); }, "the static address A, dotted decimal"},
    {"--mask", "M", kConfigureOptions, kOnce, [](ParseState& s, const std::string& v) { s.configure.setMask(v); },
     "the static netmask: dotted, or a prefix length 1 to 31"},
    {"--gateway", "G", kConfigureOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.configure.setGateway(v); },
     "the static gateway G; it cannot be empty (the plug-in refuses an empty\n"
     "gateway, so it cannot clear one)\n"
     "--address, --mask and --gateway go together or alone: a setting left out\n"
     "keeps the adapter's current value"},
    {"--params", "TEXT", kConfigureOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.configure.setParameters(v); },
     "pass TEXT to Configure as it is, instead of the options above\n"
     "(<IPADDRSOURCE>1</IPADDRSOURCE>, <IPADDRESS>A</IPADDRESS>, ...)"},
    {"--dry-run", nullptr, kConfigureOptions, kOnce,
     [](ParseState& s, const std::string&) { s.invocation.dryRun = true; },
     "find the adapter, print its record and the text Configure would be\n"
     "given, and stop there: no configuration packet is sent", "preview and output:"},
    {"--json", nullptr, kConfigureOptions, kOnce,
     [](ParseState& s, const std::string&) { chooseFormat(s, OutputFormat::Json, false); },
     "print the result as one JSON object on standard output: {\"status\":\n"
     "\"configured\" | \"failed\" | \"not-found\" | \"dry-run\", \"code\": N,\n"
     "\"text\": MESSAGE, \"mac\": MACUAA, \"configuration\": TEXT, \"record\":\n"
     "{...} | null}; the record is the adapter's new one (for --dry-run the one\n"
     "found), as discover --json writes it"},

    // register
    {"--remote", "SUBNET", kRegisterOptions, kRepeatable,
     [](ParseState& s, const std::string& v) { s.registration.addRemote(v); },
     "a subnet or host for the service's searches, as discover reads it (a host\n"
     "name is resolved now, by the plug-in); repeatable"},
    {"--targets", "FILE", kRegisterOptions, kRepeatable,
     [](ParseState& s, const std::string& v) { s.registration.addTargets(v, readTargetsFile(s, v)); },
     "the targets of FILE too, as discover reads them (sweep and exclude lines\n"
     "included; the ranges may hold 65536 hosts at most, and the plug-in needs\n"
     "one subnet or host beside them); repeatable, combines with --remote"},
    {"--params", "TEXT", kRegisterOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.registration.setParameters(v); },
     "pass TEXT to RegisterRemoteSubnets as it is, instead of --remote (the\n"
     "plug-in refuses a text without a RemoteSubnets value)"},
    {"--add", "TARGET", kRegisterOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.registration.setAdd(v); },
     "add one subnet or host (as --remote takes it) to the stored search,\n"
     "keeping every other target and element of it"},
    {"--remove", "TARGET", kRegisterOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.registration.setRemove(v); },
     "remove one subnet or host from the stored search (every entry the plug-in\n"
     "aims at the same address with the same mask), keeping the rest"},
    {"--show", nullptr, kRegisterOptions, kOnce, [](ParseState& s, const std::string&) { s.registration.setShow(); },
     "print the search stored for the service, and where it is stored"},
    {"--clear", nullptr, kRegisterOptions, kOnce, [](ParseState& s, const std::string&) { s.registration.setClear(); },
     "remove the stored search, so that the service no longer reads it"},

    // discovery
    {"--timeout", "MS", kDiscoveryOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.discovery.setTimeout(v); },
     "wait MS milliseconds for answers on each subnet (1 to 2147483647;\n"
     "the plug-in waits 2000 without it)"},
    {"--local", "on|off", kDiscoveryOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.discovery.setLocal(v); },
     "search the computer's own subnets (default on)"},
    {"--remote", "SUBNET", kDiscoveryOptions, kRepeatable,
     [](ParseState& s, const std::string& v) { s.discovery.addRemote(v); },
     "search SUBNET too: ADDR/MASK or ADDR:MASK, the mask dotted or a prefix\n"
     "length (10.1.0.0/16, 10.1.0.0:255.255.0.0), or ADDR alone or a host name\n"
     "for one host (the name resolved by the plug-in, as resolve does; one that\n"
     "does not resolve is a usage error); repeatable"},
    {"--targets", "FILE", kDiscoveryOptions, kRepeatable,
     [](ParseState& s, const std::string& v) { s.discovery.addTargets(v, readTargetsFile(s, v)); },
     "search the targets of FILE too: one a line in the forms of --remote,\n"
     "sweep RANGE as --sweep takes it, or exclude ADDR|RANGE|BLOCK as\n"
     "--exclude takes it; each searched as it says (a subnet at its broadcast\n"
     "address, a sweep host by host); blank lines and # comments are ignored;\n"
     "repeatable, and combines with --remote (a Windows command line holds\n"
     "at most 8191 characters)\n"
     "--local off needs a --remote or --targets entry: a search of nothing\n"
     "is refused"},
    {"--unicast", nullptr, kDiscoveryOptions, kOnce,
     [](ParseState& s, const std::string&) { s.discovery.setUnicast(); },
     "send to each --remote address itself, not to its subnet's broadcast address"},
    {"--parallel", "N", kDiscoveryOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.discovery.setParallel(v); },
     "search up to N subnets at once (1 to 1024, default 64; 1024 for a sweep);\n"
     "each still gets its whole time-out, so n subnets take about n/N\n"
     "time-outs instead of n, with the same records in the same order.\n"
     "--parallel 1 searches one subnet after another, which stays the\n"
     "plug-in's default for the service's own searches"},
    {"--queries", "N", kDiscoveryOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.discovery.setQueries(v); },
     "send each subnet's query N times within its time-out (1 to 8; default 2,\n"
     "1 for configure's search), so that a lost datagram does not hide an\n"
     "adapter; --queries 1 is the service's own way"},
    {"--sweep", "RANGE", kDiscoveryOptions, kRepeatable,
     [](ParseState& s, const std::string& v) { s.discovery.addSweep(v); },
     "search every host of RANGE by unicast, where routers stop directed\n"
     "broadcasts: ADDR/MASK or ADDR:MASK (all but its network and broadcast\n"
     "addresses), A.B.C.D-E or A.B.C.D-W.X.Y.Z (both ends included), a range\n"
     "with /N or :MASK for its records' mask; implies --local off unless\n"
     "--local on is given; --remote subnets beside it are still searched at\n"
     "their broadcast addresses; repeatable; more than a /16 needs\n"
     "--allow-large, more than a /8 is refused"},
    {"--exclude", "RANGE", kDiscoveryOptions, kRepeatable,
     [](ParseState& s, const std::string& v) { s.discovery.addExclusion(v); },
     "leave out ADDR, a range A.B.C.D-E or A.B.C.D-W.X.Y.Z, or a block\n"
     "ADDR/MASK (all of it): out of every sweep, and out of the targets (a\n"
     "host left out is not asked; a subnet asked at its broadcast address\n"
     "cannot lose part of its hosts: that is a usage error); repeatable"},
    {"--rate", "N", kDiscoveryOptions, kOnce, [](ParseState& s, const std::string& v) { s.discovery.setRate(v); },
     "send at most N queries a second over the whole search (default 2000 for\n"
     "a sweep, otherwise unpaced)"},
    {"--allow-large", nullptr, kDiscoveryOptions, kOnce,
     [](ParseState& s, const std::string&) { s.discovery.allowLargeSweeps(); },
     "let the sweeps search more than 65534 hosts, up to 16777216 (a /8)"},
    {"--params", "TEXT", kDiscoveryParameters, kOnce,
     [](ParseState& s, const std::string& v) { s.discovery.setParameters(v); },
     "pass TEXT to Discover as it is, instead of the options above (the empty\n"
     "text searches the computer's own subnets; a text without\n"
     "<LocalSubnets>1</LocalSubnets>, a RemoteSubnets entry or a SWEEP host is\n"
     "refused)"},
    {"--verbose", nullptr, kReportOption, kOnce, [](ParseState& s, const std::string&) { s.invocation.verbose = true; },
     "print the plug-in's report of the search on standard error, after the\n"
     "result: for each subnet, host or sweep range where its queries went, how\n"
     "many left and which failed with which error, the replies kept and the\n"
     "datagrams left out and why (standard output stays the result alone).\n"
     "Without it, an empty result says in one line when queries could not\n"
     "be sent (no route, for example), and names the nearest tag the records\n"
     "carry when a filter's tag is carried by none",
     nullptr, "--verbose, -v"},
    {"-v", nullptr, kReportOption, kOnce, [](ParseState& s, const std::string&) { s.invocation.verbose = true; },
     nullptr},

    // output
    {nullptr, nullptr, kOutputOptions, kOnce, nullptr,
     "a table, one row per adapter port, in the plug-in's order: MAC address,\n"
     "port, IP address, netmask, gateway, model and port status (where the\n"
     "records carry them), then the tags that more than half of the records\n"
     "carry, as many as fit in the console's width (120 characters when the\n"
     "output is not a console); a line on standard error says how many tags\n"
     "it leaves out. Text in UTF-8 is shown as such, other bytes 0x80 to 0xff\n"
     "as the characters U+0080 to U+00FF; the bytes of control characters\n"
     "(C0, DEL, C1) and \\ are shown as \\xNN, and on a console every output\n"
     "shows bidirectional controls, zero-width characters, U+2028, U+2029 and\n"
     "tag characters as \\u202e or \\U000e0041 (redirected, they stay)",
     nullptr, "(default)"},
    {"--json", nullptr, kOutputOptions, kOnce,
     [](ParseState& s, const std::string&) { chooseFormat(s, OutputFormat::Json, false); },
     "a JSON array, one object per record, tag to value in record order (a tag\n"
     "that occurs twice keeps its first value, as the plug-in reads it), every\n"
     "tag; ASCII, with UTF-8 text as \\u escapes of its characters and other\n"
     "bytes 0x80 to 0xff as \\u0080 to \\u00ff"},
    {"--raw", nullptr, kOutputOptions, kOnce,
     [](ParseState& s, const std::string&) { chooseFormat(s, OutputFormat::Raw, false); },
     "the plug-in's record texts as they are, one per line; redirected to a\n"
     "file or a pipe byte for byte (a line feed, CR or CR LF inside a value\n"
     "stays as it is, each record ends in LF); on a console control characters\n"
     "and \\ are shown as \\xNN, as in the table"},
    {"--csv", nullptr, kOutputOptions, kOnce,
     [](ParseState& s, const std::string&) { chooseFormat(s, OutputFormat::Csv, false); },
     "comma-separated values (RFC 4180) for spreadsheets: a header row of the\n"
     "columns by tag name (MACUAA, ADAPTERPORT, IPADDRESS, IPNETMASK, IPGATEWAY,\n"
     "SUBNETADDRESS, then every other tag), one row per adapter port, CR LF\n"
     "line ends, UTF-8 with the characters of --json after a byte order mark\n"
     "(none on a console), so that a spreadsheet opens it as UTF-8. A cell\n"
     "holding , ; a tab, a quote or a line break is quoted. A cell that begins\n"
     "with =, +, -, @, a tab or a carriage return is written with a leading '\n"
     "so that a spreadsheet does not run it as a formula (CSV injection), and\n"
     "so is each of them right after a ; or a tab inside a cell, for readers\n"
     "that split on those: such a value then holds an apostrophe more\n"
     "(Room 7;=1+1 is written \"Room 7;'=1+1\")"},
    {"--csv-raw", nullptr, kOutputOptions, kOnce,
     [](ParseState& s, const std::string&) { chooseFormat(s, OutputFormat::Csv, true); },
     "as --csv with every value exact: no apostrophe and no byte order mark,\n"
     "for programs that read the file"},
    {"--xlsx", "FILE", kOutputOptions, kOnce,
     [](ParseState& s, const std::string& v) {
         if (v.empty()) throw UsageError("--xlsx needs a file name");
         chooseFormat(s, OutputFormat::Xlsx, false);
         s.invocation.workbookPath = v;
     },
     "write the records to FILE as a spreadsheet workbook (.xlsx, replacing\n"
     "the file), the columns of --csv: every value a text cell as it is (no\n"
     "formula runs, no leading zero is lost: 000400112233, 00123), a bold\n"
     "header row that stays in view, columns as wide as their text; a line on\n"
     "standard error says how many adapter ports it holds"},
    {"--columns", "TAG,...", kOutputOptions, kOnce,
     [](ParseState& s, const std::string& v) { s.invocation.columns = columnList(v); },
     "these columns, in this order, by tag name (a tag no record carries gives\n"
     "an empty column)",
     "and for the table, --csv, --csv-raw and --xlsx:"},

    // every subcommand
    {"--dll", "PATH", kEverywhere, kOnce,
     [](ParseState& s, const std::string& v) {
         // Refused here because "--dll=" passes the splitting stage with an empty value.
         if (v.empty()) throw UsageError("--dll needs a path");
         s.invocation.dllPath = v;
     },
     "load the plug-in from PATH instead of cvntncf.dll beside cvnt.exe"},
    {"--help", nullptr, kEverywhere, kOnce, nullptr, "print this help (so do -? and /?)", nullptr, "--help, -h",
     OptionRole::AsksHelp},
    {"-h", nullptr, kEverywhere, kOnce, nullptr, nullptr, nullptr, nullptr, OptionRole::AsksHelp},
    {"-?", nullptr, kEverywhere, kOnce, nullptr, nullptr, nullptr, nullptr, OptionRole::AsksHelp},
    {"/?", nullptr, kEverywhere, kOnce, nullptr, nullptr, nullptr, nullptr, OptionRole::AsksHelp},  // the Windows habit
    {"--version", nullptr, kEverywhere, kOnce, nullptr,
     "print the versions of cvnt.exe and of the plug-in (from their version\n"
     "resources) and do nothing else",
     nullptr, nullptr, OptionRole::AsksVersion},
};

// The first row of that name: what every row of the name shares (its value, its role).
const OptionRow* findOption(const std::string& name) {
    // Nameless rows exist for the help alone. They are skipped first, as a std::string must not be
    // compared with a null pointer.
    for (const OptionRow& option : kOptions) {
        if (option.name != nullptr && name == option.name) return &option;
    }
    return nullptr;
}

// The row of that name for a subcommand taking the groups `accepts`; null when it takes none.
const OptionRow* findOption(const std::string& name, unsigned accepts) {
    // For --json the mask of watch selects the row for JSON Lines and the mask of discover the one
    // for a JSON array. For --mac the mask of discover selects nothing, and the caller reports
    // that the subcommand does not take it.
    for (const OptionRow& option : kOptions) {
        if (option.name == nullptr || name != option.name) continue;
        if (option.group == kEverywhere || (option.group & accepts) != 0) return &option;
    }
    return nullptr;
}

// --- the help texts ---

const char* const kProgramSynopsis = "usage: cvnt [--dll PATH] SUBCOMMAND [options]   cvnt [--dll PATH] --version\n";

const char* const kExitHelp =
    "exit status: 0 done; 1 the plug-in could not be loaded, an export returned an error (its\n"
    "code and text are printed), or what was asked for was not found (no adapter with the MAC\n"
    "address, a name given to resolve that does not resolve); 2 bad usage (a search of nothing\n"
    "and a host name among the targets that does not resolve included); 130 interrupted by\n"
    "Ctrl-C. 130 and not Windows' own -1073741510 for Ctrl-C, for which a batch file's \"if\n"
    "errorlevel 1\" is false: an interrupted search must not read as a success. In a batch file\n"
    "test \"if %ERRORLEVEL% NEQ 0\" or \"if errorlevel 1\".\n";

// The groups of options that have a part of a subcommand's help, in the order of the help.
struct HelpSection {
    // May hold several bits; a section is printed when the subcommand accepts at least one of
    // them.
    unsigned groups;
    const char* heading;
};

const HelpSection kHelpSections[] = {
    {kWatchOptions, "watch options:"},
    {kConfigureOptions, "configure options:"},
    {kRegisterOptions, "register options:"},
    {kDiscoveryOptions | kDiscoveryParameters | kReportOption, "discovery options:"},
    {kOutputOptions, "output (one of):"},
};

// The help of an option starts in this column; its further lines are indented to it.
constexpr std::size_t kHelpColumn = 20;

// Writes the label after two spaces and pads it so that the help begins at the help column.
// "--gone N" has 8 characters and the width is 18, so 10 spaces follow and the help starts after
// 20 characters. A label of 18 or more gets a single space instead, which pushes its first line to
// the right. The row must have a help text.
std::string optionHelp(const OptionRow& option) {
    std::string text;
    if (option.heading != nullptr) text += std::string(option.heading) + "\n";
    // A label of its own replaces both name and value. A nameless row needs one, because a null
    // name cannot be made into a string.
    std::string label = option.label != nullptr ? option.label : option.name;
    if (option.label == nullptr && option.value != nullptr) label += std::string(" ") + option.value;
    const std::size_t width = kHelpColumn - 2;
    text += "  " + label + std::string(label.size() < width ? width - label.size() : 1, ' ');
    const std::string help = option.help;
    std::size_t start = 0;
    // Each line break in the help is followed by an indent of the column's width, so the table's
    // texts carry no indentation themselves.
    for (std::size_t end = help.find('\n'); end != std::string::npos; end = help.find('\n', start)) {
        text += help.substr(start, end - start) + "\n" + std::string(kHelpColumn, ' ');
        start = end + 1;
    }
    // What is left after the last break, or the whole help when it is a single line.
    return text + help.substr(start) + "\n";
}

// The help of the options of `groups` (kEverywhere: those every subcommand takes), in table order.
std::string optionsHelp(unsigned groups) {
    std::string text;
    for (const OptionRow& option : kOptions) {
        // Must come before optionHelp, which builds a string from the help and cannot take null.
        if (option.help == nullptr) continue;
        // The two cases are needed because kEverywhere is 0: an & with it would select no row at
        // all.
        if (groups == kEverywhere ? option.group == kEverywhere : (option.group & groups) != 0) {
            text += optionHelp(option);
        }
    }
    return text;
}

std::string synopsis(const Subcommand& command) {
    std::string text = std::string("usage: cvnt ") + command.name;
    if (*command.required != '\0') text += std::string(" ") + command.required;
    if (command.accepts & kDiscoveryOptions) text += " [discovery options]";
    if (command.accepts & kOutputOptions) {
        text += " [--json | --raw | --csv | --csv-raw | --xlsx FILE] [--columns TAG,...]";
    }
    if (command.accepts & kWatchOptions) text += " [--gone N] [--interval MS] [--rounds N] [--json]";
    text += " [--dll PATH]";
    if (*command.operands != '\0') text += std::string(" ") + command.operands;
    return text + "\n";
}

}  // namespace

namespace subcommands {

// Together with end() gives the table as a half-open range of pointers, so callers outside need
// not know its size. The rows are static and the pointers stay valid for the whole run.
const Subcommand* begin() { return std::begin(kSubcommands); }

const Subcommand* end() { return std::end(kSubcommands); }

// The match is exact and case-sensitive, and abbreviations are not accepted. Null means that there
// is no such subcommand.
const Subcommand* find(const std::string& name) {
    for (const Subcommand* command = begin(); command != end(); ++command) {
        if (name == command->name) return command;
    }
    return nullptr;
}

// The short text for a usage error. Without a subcommand, which is the case when none was given or
// its name was unknown, it lists the names instead of one synopsis.
std::string usage(const Subcommand* command) {
    if (command == nullptr) {
        std::string text = kProgramSynopsis;
        text += "subcommands:";
        for (const Subcommand* c = begin(); c != end(); ++c) text += std::string(" ") + c->name;
        return text + "\nRun 'cvnt --help' for more.\n";
    }
    return synopsis(*command) + "Run 'cvnt " + command->name + " --help' for more.\n";
}

// With null it gives the help of the whole program: the subcommands with their summaries and the
// options common to them. With a subcommand it gives the synopsis, the description and the option
// sections that apply.
std::string help(const Subcommand* command) {
    if (command == nullptr) {
        std::string text = kProgramSynopsis;
        text +=
            "\nLoads the network transport plug-in cvntncf.dll (from the folder of cvnt.exe, or --dll PATH)\n"
            "and drives its exports as the printer communication service does.\n\nsubcommands:\n";
        for (const Subcommand* c = begin(); c != end(); ++c) {
            std::string name = c->name;
            // Pads the name to a column of 11 characters: "configure" has 9 and gets two spaces.
            // resize would also cut a longer name, so names have to stay shorter than that.
            name.resize(11, ' ');
            text += "  " + name + c->summary + "\n";
        }
        text += "\noptions:\n";
        text += optionsHelp(kEverywhere);
        text += "\nRun 'cvnt SUBCOMMAND --help' for the options of one subcommand.\n";
        return text + kExitHelp;
    }
    std::string text = synopsis(*command) + "\n" + command->description + "\n";
    for (const HelpSection& section : kHelpSections) {
        // Keeps the groups that are both in the section and accepted. For configure the discovery
        // section keeps kDiscoveryOptions but drops kDiscoveryParameters, so the --params listed
        // is the one of configure itself.
        const unsigned groups = section.groups & command->accepts;
        if (groups != 0) text += std::string(section.heading) + "\n" + optionsHelp(groups) + "\n";
    }
    text += std::string("other options:\n") + optionsHelp(kEverywhere) + "\n";
    return text + kExitHelp;
}

}  // namespace subcommands

// --- the parser ---

namespace {

// One option as it was given, before it is known whether the subcommand takes it.
struct Token {
    // Good for the name, the value and the role. The setter must come from a second lookup with
    // the subcommand's mask, as another row of the name may apply.
    const OptionRow* option;  // the first row of its name
    std::string text;         // the option's value
};

// The arguments as options and operands. The first mistake is kept rather than thrown, so
// that a --help further on still wins.
struct Tokens {
    // In the order of the command line, which is also the order in which the setters run.
    std::vector<Token> options;
    // The subcommand's name is still among these, normally as the first.
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;
    // Empty when the arguments could be split without trouble.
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
        const OptionRow* option = findOption(name);
        if (option == nullptr) {
            note("unknown option " + errors::shown(name));
            continue;
        }
        if (option->value == nullptr) {
            if (equals != std::string::npos) note(name + " takes no value");
            if (option->role == OptionRole::AsksHelp) tokens.help = true;
            if (option->role == OptionRole::AsksVersion) tokens.version = true;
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
        if (invocation.command == nullptr) throw UsageError("unknown subcommand " + errors::quoted(operands.front()));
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
    ParseState state(invocation, readFile, std::string(command->name) == "configure" ? 1 : 2);
    FilterText filter;
    std::vector<const OptionRow*> seen;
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
        const std::string name = token.option->name;
        const OptionRow* option = findOption(name, accepts);
        if (option == nullptr) throw UsageError(std::string(command->name) + " does not take " + name, command);
        if (!option->repeatable && std::find(seen.begin(), seen.end(), option) != seen.end()) {
            throw UsageError(name + " is given twice", command);
        }
        seen.push_back(option);
        forCommand([&] { option->set(state, token.text); });
    }
    if (!invocation.columns.empty() &&
        (invocation.format == OutputFormat::Json || invocation.format == OutputFormat::Raw)) {
        throw UsageError("--columns chooses the columns of the table and of --csv or --xlsx; --json and --raw keep "
                         "every tag",
                         command);
    }
    if (accepts & kHostOperand) {
        if (operands.empty() || operands.front().empty()) {
            throw UsageError(std::string(command->name) + " needs a host name", command);
        }
        if (operands.size() > 1) {
            throw UsageError(
                std::string(command->name) + " takes one host name, not also " + errors::quoted(operands[1]), command);
        }
        invocation.hostName = operands.front();
    } else {
        for (const std::string& operand : operands) {
            if ((accepts & kFilterPairs) == 0) {
                throw UsageError(std::string(command->name) + " takes no operand " + errors::quoted(operand), command);
            }
            forCommand([&] { filter.add(operand); });
        }
    }
    if (accepts & kConfigureOptions) {
        forCommand([&] { state.configure.check(); });
        invocation.mac = state.configure.mac();
        invocation.port = state.configure.port();
        invocation.configuration = state.configure.parameterText();
    }
    // Texts that name hosts are made once the plug-in has resolved them.
    if (accepts & kRegisterOptions) {
        forCommand([&] { state.registration.check(); });
        invocation.registerAction = state.registration.action();
        invocation.registerOptions = state.registration;
        invocation.hostNames = state.registration.names();
        const bool single = invocation.registerAction == RegisterAction::Add ||
                            invocation.registerAction == RegisterAction::Remove;
        if (invocation.hostNames.empty()) {
            forCommand([&] {
                invocation.registration =
                    single ? state.registration.changedEntry() : state.registration.parameterText();
            });
        }
    }
    if (accepts & kDiscoveryOptions) {
        forCommand([&] { state.discovery.check(); });
        invocation.search = state.discovery;
        invocation.hostNames = state.discovery.names();
    }
    invocation.goneAfter = state.watch.goneAfter();
    invocation.intervalMs = state.watch.intervalMs();
    invocation.rounds = state.watch.rounds();
    if (invocation.hostNames.empty() || (accepts & kDiscoveryOptions) == 0) {
        forCommand([&] { invocation.parameters = state.discovery.parameterText(); });
    }
    invocation.filter = filter.text();
    return invocation;
}

}  // namespace commandLine
