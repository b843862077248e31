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
constexpr UINT kPathBuffer = 261;

}  // namespace

std::string systemPing() {
    char folder[kPathBuffer] = {};
    const UINT length = ::GetSystemDirectoryA(folder, kPathBuffer);
    if (length == 0 || length >= kPathBuffer) return std::string();
    return std::string(folder, length) + "\\ping.exe";
}

bool isReachable(const PingSettings& settings, std::uint32_t address) {
    try {
        std::uint32_t firstLocal = 0;
        if (LocalInterfaces().getAddress(0, firstLocal) && firstLocal == kLoopback) return false;
    } catch (const Exception&) {
        // Without a first local address there is nothing to compare; the ping decides.
    }

    // The system's own ping, named by its full path: a program name alone would be looked for
    // in the host program's folder and the current folder first, where anyone may have left a
    // ping.exe that would then run with the service's rights.
    const std::string program = systemPing();
    if (program.empty()) return false;
    const std::string command = "ping -w 8000 -n 1 " + addressToText(address);
    std::vector<char> commandLine(command.begin(), command.end());
    commandLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                          nullptr, &startup, &process)) {
        return false;
    }
    const OwnedHandle processHandle(process.hProcess);
    const OwnedHandle threadHandle(process.hThread);
    ::Sleep(settings.settleMs);
    return ::WaitForSingleObject(processHandle.get(), settings.waitMs) == WAIT_OBJECT_0;
}
