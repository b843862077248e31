/*
 * Builds the usage and help texts of the command line from one constant table of subcommands, the
 * same table in which a typed name is looked up. The accepts bits of a row choose the shared
 * option blocks that appear both in its synopsis and in its help, so one bit keeps the two in
 * step. A null row stands for the program itself. Nothing here changes at run time: each call
 * assembles a new string from constant text.
 */
#include "SubcommandTable.h"

#include <cstring>
#include <iterator>

#include "DiscoveryCommand.h"

namespace {

// Row order is what users see, since usage and help list the subcommands in the order of this
// array. Names must be unique, because find stops at the first match and a second row of the same
// name could never be reached.
const Subcommand kSubcommands[] = {
    {"discover", "", "search for print-server adapters and print every adapter port found",
     "Searches the subnets chosen by the discovery options (by default the computer's own\n"
     "subnets) and prints every adapter port that answered.\n",
     kDiscoveryOptions | kOutputOptions, &DiscoveryCommand::run},
    {"list", "[TAG=VALUE ...]", "search, then print the adapter ports whose records match TAG=VALUE pairs",
     "Every run of cvnt is a process of its own with a fresh plug-in, so list first runs the same\n"
     "discovery as discover (it takes the same discovery options) and then asks Enumerate for the\n"
     "records that hold every TAG=VALUE pair given. Tags are case-sensitive and values are compared\n"
     "byte for byte; TAG= also matches a record without TAG. Without pairs every record is listed.\n"
     "Example: cvnt list --local off --remote 10.1.2.0/24 MACUAA=000400a112c3\n",
     kDiscoveryOptions | kOutputOptions | kFilterPairs, &DiscoveryCommand::run},
};

const char* const kProgramSynopsis = "usage: cvnt [--dll PATH] SUBCOMMAND [options]\n";

// Goes whole into the help of a row with kDiscoveryOptions. It ends with a newline, and help adds
// another to leave a blank line before the next block.
const char* const kDiscoveryHelp =
    "discovery options:\n"
    "  --timeout MS      wait MS milliseconds for answers on each subnet (1 to 2147483647;\n"
    "                    the plug-in waits 2000 without it)\n"
    "  --local on|off    search the computer's own subnets (default on)\n"
    "  --remote SUBNET   search SUBNET too: ADDR/MASK or ADDR:MASK, the mask dotted or a prefix\n"
    "                    length (10.1.0.0/16, 10.1.0.0:255.255.0.0), or ADDR alone for one host;\n"
    "                    repeatable\n"
    "  --unicast         send to each --remote address itself, not to its subnet's broadcast address\n"
    "  --params TEXT     pass TEXT to Discover as it is, instead of the options above (the empty\n"
    "                    text searches the computer's own subnets)\n";

// The doubled backslashes are C++ escapes, so the user reads \xNN with a single one.
const char* const kOutputHelp =
    "output (one of):\n"
    "  (default)         a table, one row per adapter port, in the plug-in's order: MAC address,\n"
    "                    port, IP address, netmask, gateway, subnet, then the other properties\n"
    "                    the adapter sent; control bytes and \\ are shown as \\xNN\n"
    "  --json            a JSON array, one object per record, tag to value in record order (a tag\n"
    "                    that occurs twice keeps its first value, as the plug-in reads it); bytes\n"
    "                    0x80 to 0xff become the characters U+0080 to U+00FF\n"
    "  --raw             the plug-in's record texts as they are, one per line\n";

// Shared by the program's help and that of each subcommand, under a different heading in each.
const char* const kCommonHelp =
    "  --dll PATH        load the plug-in from PATH instead of cvntncf.dll beside cvnt.exe\n"
    "  --help, -h        print this help\n";

const char* const kExitHelp =
    "exit status: 0 done; 1 the plug-in could not be loaded or an export returned an error (its\n"
    "code and text are printed); 2 bad usage\n";

// The options come in a fixed order, with the operands last. A row named discover with both option
// bits and empty operands gives "usage: cvnt discover [discovery options] [--json | --raw] [--dll
// PATH]". The operands pointer is dereferenced without a test, so a row must hold "" there and not
// null.
std::string synopsis(const Subcommand& command) {
    std::string text = std::string("usage: cvnt ") + command.name;
    if (command.accepts & kDiscoveryOptions) text += " [discovery options]";
    if (command.accepts & kOutputOptions) text += " [--json | --raw]";
    text += " [--dll PATH]";
    if (*command.operands != '\0') text += std::string(" ") + command.operands;
    return text + "\n";
}

}  // namespace

// Both ends come from the array itself, so a new row needs no count to be updated.
const Subcommand* SubcommandTable::begin() { return std::begin(kSubcommands); }

const Subcommand* SubcommandTable::end() { return std::end(kSubcommands); }

// The match is exact and case-sensitive. The result points into the static table, so it stays
// valid and nobody frees it; an unknown name gives null, which usage and help take as the program.
const Subcommand* SubcommandTable::find(const std::string& name) {
    for (const Subcommand* command = begin(); command != end(); ++command) {
        if (name == command->name) return command;
    }
    return nullptr;
}

std::string SubcommandTable::usage(const Subcommand* command) {
    if (command == nullptr) {
        std::string text = kProgramSynopsis;
        text += "subcommands:";
        for (const Subcommand* c = begin(); c != end(); ++c) text += std::string(" ") + c->name;
        return text + "\nRun 'cvnt --help' for more.\n";
    }
    return synopsis(*command) + "Run 'cvnt " + command->name + " --help' for more.\n";
}

std::string SubcommandTable::help(const Subcommand* command) {
    if (command == nullptr) {
        std::string text = kProgramSynopsis;
        text +=
            "\nLoads the network transport plug-in cvntncf.dll (from the folder of cvnt.exe, or PATH)\n"
            "and drives its exports as the printer communication service does.\n\nsubcommands:\n";
        for (const Subcommand* c = begin(); c != end(); ++c) {
            std::string name = c->name;
            // Pads the name so that the summaries line up: "list" gets six blanks, "discover" two.
            // A name of ten characters would touch its summary and a longer one would be cut, so
            // the width has to grow with such a row.
            name.resize(10, ' ');
            text += "  " + name + c->summary + "\n";
        }
        text += "\noptions:\n";
        text += kCommonHelp;
        text += "\nRun 'cvnt SUBCOMMAND --help' for the options of one subcommand.\n";
        return text + kExitHelp;
    }
    // Each block is followed by an extra newline, so a block left out for a missing bit leaves no
    // double gap.
    std::string text = synopsis(*command) + "\n" + command->description + "\n";
    if (command->accepts & kDiscoveryOptions) text += std::string(kDiscoveryHelp) + "\n";
    if (command->accepts & kOutputOptions) text += std::string(kOutputHelp) + "\n";
    text += std::string("other options:\n") + kCommonHelp + "\n";
    return text + kExitHelp;
}
