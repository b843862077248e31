// cvnt: console program that loads the network transport plug-in and drives its exports.
// Everything but the Windows side lives in the portable units that commands::runProgram uses.

#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "WindowsPlatform.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    WindowsPlatform platform;
    return commands::runProgram(arguments, platform, std::cout, std::cerr);
}
