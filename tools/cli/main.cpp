// cvnt: console program that loads the network transport plug-in and drives its exports.
// Everything but the Windows side lives in the portable units that commands::runProgram uses.

#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "ConsoleStreams.h"
#include "Errors.h"
#include "WindowsPlatform.h"
#include "WindowsSystem.h"

int main() {
    // Nothing escapes main: an exception would end the program through terminate, with a
    // status that no script expects.
    return commands::runWalled(
        [] {
            const ConsoleStreams consoleStreams;
            std::vector<std::string> arguments;
            try {
                arguments = windowsSystem::commandLineArguments();
            } catch (const CallFailure& failure) {
                std::cerr << errors::failureLine(failure.what(), failure.code(), std::string()) << "\n";
                return 1;
            }
            WindowsPlatform platform;
            const int status = commands::runProgram(arguments, platform, std::cout, std::cerr);
            std::cout.flush();
            return status;
        },
        std::cerr);
}
