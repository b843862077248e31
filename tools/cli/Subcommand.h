#pragma once

struct CommandContext;
struct Invocation;

// Groups of options a subcommand accepts (bits of Subcommand::accepts). --dll and --help are
// accepted everywhere.
enum OptionGroup : unsigned {
    kDiscoveryOptions = 1u << 0,  // --timeout --local --remote --unicast --params
    kOutputOptions = 1u << 1,     // --json --raw
    kFilterPairs = 1u << 2,       // TAG=VALUE operands
};

// One row of the subcommand table.
struct Subcommand {
    const char* name;
    const char* operands;     // what follows the options in the synopsis; "" for none
    const char* summary;      // one line for the program's help
    const char* description;  // the paragraph at the top of the subcommand's help
    unsigned accepts;         // OptionGroup bits
    int (*run)(const Invocation& invocation, CommandContext& context);  // the exit status
};
