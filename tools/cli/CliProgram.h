#pragma once

#include <ostream>
#include <string>
#include <vector>

class Platform;

// The whole program over a platform: reads the command line, prints help, runs the subcommand,
// and turns failures into messages on `err` and the exit status (0 done, 1 a call failed,
// 2 bad usage).
class CliProgram {
public:
    static int run(const std::vector<std::string>& arguments, Platform& platform, std::ostream& out,
                   std::ostream& err);
};
