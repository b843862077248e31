#pragma once

#include <ostream>

class Platform;

// What a subcommand runs with: the operating system's side and the two output streams.
struct CommandContext {
    Platform& platform;
    std::ostream& out;
    std::ostream& err;
};
