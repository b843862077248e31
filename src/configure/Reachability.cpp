#include "configure/Reachability.h"

#include <windows.h>

#include <string>
#include <vector>

#include "discovery/LocalInterfaces.h"
#include "net/Exception.h"
#include "os/OwnedHandle.h"
#include "text/NumberText.h"

namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;
}

bool isReachable(const PingSettings& settings, std::uint32_t address) {
    try {
        std::uint32_t firstLocal = 0;
        if (LocalInterfaces().getAddress(0, firstLocal) && firstLocal == kLoopback) return false;
    } catch (const Exception&) {
        // Without a first local address there is nothing to compare; the ping decides.
    }

    const std::string command = "ping -w 8000 -n 1 " + addressToText(address);
    std::vector<char> commandLine(command.begin(), command.end());
    commandLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    const OwnedHandle processHandle(process.hProcess);
    const OwnedHandle threadHandle(process.hThread);
    ::Sleep(settings.settleMs);
    return ::WaitForSingleObject(processHandle.get(), settings.waitMs) == WAIT_OBJECT_0;
}
