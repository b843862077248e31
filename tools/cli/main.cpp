// cvnt: console program that loads the network transport plug-in and drives its exports.
// Everything but the Windows side lives in CliProgram and the units it uses.

#include <iostream>
#include <string>
#include <vector>

#include "CliProgram.h"
#include "WindowsPlatform.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    WindowsPlatform platform;
    return CliProgram::run(arguments, platform, std::cout, std::cerr);
}
