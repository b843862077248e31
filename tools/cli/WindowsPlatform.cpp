#include "WindowsPlatform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <vector>

#include "CallFailure.h"
#include "ConsoleElapsedLine.h"
#include "ConsoleStopRequest.h"
#include "PluginLibrary.h"

std::string WindowsPlatform::defaultPluginPath() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            const DWORD code = ::GetLastError();
            throw CallFailure("GetModuleFileNameA", code);
        }
        if (length < path.size()) {
            const std::string program(path.data(), length);
            return program.substr(0, program.find_last_of("\\/") + 1) + "cvntncf.dll";
        }
        path.resize(path.size() * 2);  // truncated
    }
}

std::unique_ptr<PluginApi> WindowsPlatform::loadPlugin(const std::string& path) {
    // A full path, so that a name without a folder means the file in the current folder and
    // not whatever the DLL search order finds.
    std::vector<char> full(MAX_PATH);
    DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    const bool resolved = length != 0 && length < full.size();
    return std::make_unique<PluginLibrary>(resolved ? std::string(full.data(), length) : path);
}

std::string WindowsPlatform::systemText(std::uint32_t code) {
    char text[1024];
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                          0, text, sizeof text, nullptr);
    return std::string(text, length);
}

std::unique_ptr<ElapsedLine> WindowsPlatform::startElapsedLine(const std::string& label) {
    if (!_isatty(_fileno(stderr))) return nullptr;
    return std::make_unique<ConsoleElapsedLine>(label);
}

void WindowsPlatform::useBinaryOutput() {
    std::cout.flush();
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::unique_ptr<StopRequest> WindowsPlatform::watchForStop() { return std::make_unique<ConsoleStopRequest>(); }

std::string WindowsPlatform::programVersionResource() { return PluginLibrary::versionResourceOf(::GetModuleHandleA(nullptr)); }
