#pragma once

#include <string>
#include <vector>

#include "Invocation.h"

// Reads the arguments after the program name:
//
//   cvnt [--dll PATH] SUBCOMMAND [options] [operands]     cvnt help [SUBCOMMAND]
//   cvnt [--dll PATH] --version
//
// The first operand names the subcommand; options may stand before or after it and take their
// value as the next argument or after "=" (--timeout=500). "--" ends the options. --help or -h
// anywhere before "--" asks for help and wins over every other mistake but an unknown
// subcommand; --version, after it, likewise asks for the versions and takes only --dll. Every option but --remote may be given once. What a subcommand needs (configure
// --mac and its settings, register --remote or --params, resolve one host name) is checked
// after the options. Anything else the subcommand does not take throws UsageError.
class CommandLine {
public:
    static Invocation parse(const std::vector<std::string>& arguments);
};
