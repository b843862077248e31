#pragma once

#include <cstdint>
#include <string>

struct Subcommand;

enum class OutputFormat { Table, Json, Raw, Csv };

// What one command line asks for, as CommandLine reads it. Each subcommand reads the fields
// of the groups it accepts.
struct Invocation {
    const Subcommand* command = nullptr;  // null: the program itself (only with help)
    bool help = false;                    // print the help of `command` and do nothing else
    bool version = false;                 // print the versions of the program and the plug-in, nothing else
    std::string dllPath;                  // empty: cvntncf.dll beside the program
    OutputFormat format = OutputFormat::Table;
    std::string parameters;               // Discover's parameter text
    std::string filter;                   // Enumerate's filter text; empty selects every record
    std::string mac;                      // configure: the adapter's MACUAA, twelve lower-case hex digits
    std::string port;                     // configure: its ADAPTERPORT; empty: the first record of the MAC
    std::string configuration;            // configure: Configure's parameter text
    std::string registration;             // register: RegisterRemoteSubnets' parameter text
    std::string hostName;                 // resolve: the name to look up
    unsigned goneAfter = 2;               // watch: rounds without an answer before a port is gone
    std::uint32_t intervalMs = 0;         // watch: the pause between rounds
    std::uint32_t rounds = 0;             // watch: the rounds to run; 0: until stopped
};
