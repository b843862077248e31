#pragma once
// One run of the console program against the scripted platform, with what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "ScriptedPlatform.h"

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

inline ProgramRun runProgram(ScriptedPlatform& platform, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = commands::runProgram(args, platform, out, err);
    return {status, out.str(), err.str()};
}
