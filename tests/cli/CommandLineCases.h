#pragma once
// What the tables of command lines share: the arguments, their trace, and the reading of a
// line that must be accepted.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Errors.h"

using Args = std::vector<std::string>;

// Each argument in brackets, so that blanks and empty arguments show in a trace.
inline std::string joined(const Args& args) {
    std::string text;
    for (const std::string& arg : args) text += "[" + arg + "]";
    return text;
}

// The invocation of a line that must be accepted; a usage error fails the test and gives none.
inline std::optional<Invocation> parseAccepted(const Args& args) {
    try {
        return commandLine::parse(args);
    } catch (const UsageError& error) {
        ADD_FAILURE() << "usage error: " << error.what();
        return std::nullopt;
    }
}
