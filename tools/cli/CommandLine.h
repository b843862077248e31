#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Options.h"
#include "Output.h"

struct CommandContext;
struct Subcommand;

// What one command line asks for, as commandLine::parse reads it. Each subcommand reads the
// fields of the groups it accepts.
struct Invocation {
    const Subcommand* command = nullptr;  // null: the program itself (only with help)
    bool help = false;                    // print the help of `command` and do nothing else
    bool version = false;                 // print the versions of the program and the plug-in, nothing else
    std::string dllPath;                  // empty: cvntncf.dll beside the program
    OutputFormat format = OutputFormat::Table;
    bool csvRaw = false;                  // --csv-raw: CSV cells without the apostrophe that guards formulas
    std::string workbookPath;             // --xlsx: the file the workbook goes to (UTF-8)
    std::vector<std::string> columns;     // --columns: the table's and CSV's columns; empty: the default
    // Discover's parameter text. With host names among the targets (hostNames not empty) it is
    // made once the plug-in has resolved them: search.parameterText(addresses).
    std::string parameters;
    DiscoveryOptions search;              // the discovery options, for that
    // The host names among the targets of the discovery or register options, each once.
    std::vector<HostName> hostNames;
    std::string filter;                   // Enumerate's filter text; empty selects every record
    std::string mac;                      // configure: the adapter's MACUAA, twelve lower-case hex digits
    std::string port;                     // configure: its ADAPTERPORT; empty: the first record of the MAC
    std::string configuration;            // configure: Configure's parameter text
    bool dryRun = false;                  // configure: find the adapter, show the call, change nothing
    // register: RegisterRemoteSubnets' parameter text (with host names, made as `parameters` is:
    // registerOptions.parameterText(addresses)), or for --add and --remove the one entry,
    // registerOptions.changedEntry(addresses).
    std::string registration;
    RegisterOptions registerOptions;
    RegisterAction registerAction = RegisterAction::Store;  // register: what it does with the stored search
    std::string hostName;                 // resolve: the name to look up
    unsigned goneAfter = 2;               // watch: rounds without an answer before a port is gone
    std::uint32_t intervalMs = 0;         // watch: the pause between rounds
    std::uint32_t rounds = 0;             // watch: the rounds to run; 0: until stopped
    bool verbose = false;                 // discover and list: the search's report on standard error
};

// Groups of options a subcommand accepts (bits of Subcommand::accepts); the option table of
// CommandLine.cpp gives each option its group. --dll, --help and --version are accepted
// everywhere. --remote, --params and --json belong to several groups: what they fill depends on
// the group the subcommand takes.
enum OptionGroup : unsigned {
    kDiscoveryOptions = 1u << 0,    // what to search and how: the discovery options
    kDiscoveryParameters = 1u << 1, // --params as Discover's whole text
    kOutputOptions = 1u << 2,       // the output format and the columns
    kFilterPairs = 1u << 3,         // TAG=VALUE operands
    kConfigureOptions = 1u << 4,    // the adapter and its new settings, --params as Configure's text
    kRegisterOptions = 1u << 5,     // the service's search: --remote, --targets, --params, --add, --remove,
                                    // --show and --clear
    kHostOperand = 1u << 6,         // exactly one operand, a host name
    kWatchOptions = 1u << 7,        // the rounds of watch, and --json alone of the output options
    kReportOption = 1u << 8,        // --verbose: the report of the search
};

// One row of the subcommand table.
struct Subcommand {
    const char* name;
    const char* required;     // what the synopsis names before the optional groups; "" for nothing
    const char* operands;     // what follows the options in the synopsis; "" for none
    const char* summary;      // one line for the program's help
    const char* description;  // the paragraph at the top of the subcommand's help, before its options
    unsigned accepts;         // OptionGroup bits
    int (*run)(const Invocation& invocation, CommandContext& context);  // the exit status
};

// The program's subcommands, and the usage and help texts made from them and from the option
// table. A new subcommand is one more row of the table (and its run function); a new option is
// one more row of the option table, which both parses it and writes its help.
namespace subcommands {

const Subcommand* begin();
const Subcommand* end();
const Subcommand* find(const std::string& name);

// The short texts printed after a usage error (command null: the program's).
std::string usage(const Subcommand* command);
// The texts of --help (command null: the program's).
std::string help(const Subcommand* command);

}  // namespace subcommands

namespace commandLine {

// The bytes of the file that a --targets option names (the path as given, UTF-8); throws
// UsageError saying why when it cannot be read.
using FileReader = std::function<std::string(const std::string& path)>;

// Reads the arguments after the program name:
//
//   cvnt [--dll PATH] SUBCOMMAND [options] [operands]     cvnt help [SUBCOMMAND]
//   cvnt [--dll PATH] --version
//
// The first operand names the subcommand; options may stand before or after it and take their
// value as the next argument or after "=" (--timeout=500). "--" ends the options. --help, -h,
// -? or /? anywhere before "--" asks for help and wins over every other mistake but an unknown
// subcommand; --version, after it, likewise asks for the versions and takes only --dll. Every
// option but --remote, --targets, --sweep and --exclude may be given once. What a subcommand needs (configure --mac
// and its settings, a search of something, register --remote, --params, --show or --clear,
// resolve one host name) is checked after the options. Anything else the subcommand does not
// take throws UsageError. --targets files are read with `readFile`; without one, a --targets
// option is a usage error.
Invocation parse(const std::vector<std::string>& arguments, const FileReader& readFile = FileReader());

}  // namespace commandLine
