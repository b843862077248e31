#pragma once

struct CommandContext;
struct Invocation;

// Groups of options a subcommand accepts (bits of Subcommand::accepts). --dll and --help are
// accepted everywhere. --remote and --params belong to several groups: what they fill depends
// on the group the subcommand takes.
enum OptionGroup : unsigned {
    kDiscoveryOptions = 1u << 0,    // --timeout --local --remote --unicast
    kDiscoveryParameters = 1u << 1, // --params as Discover's whole text
    kOutputOptions = 1u << 2,       // --json --raw --csv
    kFilterPairs = 1u << 3,         // TAG=VALUE operands
    kConfigureOptions = 1u << 4,    // --mac --port --dhcp --address --mask --gateway, --params as Configure's text
    kRegisterOptions = 1u << 5,     // --remote and --params for RegisterRemoteSubnets
    kHostOperand = 1u << 6,         // exactly one operand, a host name
    kWatchOptions = 1u << 7,        // --gone --interval --rounds, and --json alone of the output options
};

// One row of the subcommand table.
struct Subcommand {
    const char* name;
    const char* required;     // what the synopsis names before the optional groups; "" for nothing
    const char* operands;     // what follows the options in the synopsis; "" for none
    const char* summary;      // one line for the program's help
    const char* description;  // the paragraph at the top of the subcommand's help
    const char* options;      // the help of the subcommand's own options; "" for none
    unsigned accepts;         // OptionGroup bits
    int (*run)(const Invocation& invocation, CommandContext& context);  // the exit status
};
