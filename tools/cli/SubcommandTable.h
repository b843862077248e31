#pragma once

#include <string>

#include "Subcommand.h"

// The program's subcommands, and the usage and help texts made from them. A new subcommand is
// one more row of the table (and its run function).
class SubcommandTable {
public:
    static const Subcommand* begin();
    static const Subcommand* end();
    static const Subcommand* find(const std::string& name);

    // The short texts printed after a usage error (command null: the program's).
    static std::string usage(const Subcommand* command);
    // The texts of --help (command null: the program's).
    static std::string help(const Subcommand* command);
};
