#pragma once

#include <string>

struct Subcommand;

enum class OutputFormat { Table, Json, Raw };

// What one command line asks for, as CommandLine reads it.
struct Invocation {
    const Subcommand* command = nullptr;  // null: the program itself (only with help)
    bool help = false;                    // print the help of `command` and do nothing else
    std::string dllPath;                  // empty: cvntncf.dll beside the program
    OutputFormat format = OutputFormat::Table;
    std::string parameters;               // Discover's parameter text
    std::string filter;                   // Enumerate's filter text; empty selects every record
};
