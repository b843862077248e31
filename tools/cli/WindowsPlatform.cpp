#include "WindowsPlatform.h"

#include <windows.h>

#include "PluginLibrary.h"
#include "WindowsConsole.h"
#include "WindowsSystem.h"

std::string WindowsPlatform::defaultPluginPath() { return PluginLibrary::defaultPath(); }

std::unique_ptr<PluginApi> WindowsPlatform::loadPlugin(const std::string& path) {
    return std::make_unique<PluginLibrary>(path);
}

std::string WindowsPlatform::programVersionResource() {
    return windowsSystem::versionResource(::GetModuleHandleW(nullptr));
}

std::string WindowsPlatform::systemText(std::uint32_t code) { return windowsSystem::systemText(code); }

std::unique_ptr<ElapsedLine> WindowsPlatform::startElapsedLine(const std::string& label) {
    return windowsConsole::startElapsedLine(label);
}

std::unique_ptr<StopRequest> WindowsPlatform::watchForStop() { return windowsConsole::watchForStop(); }

void WindowsPlatform::useBinaryOutput() { windowsConsole::useBinaryOutput(); }

bool WindowsPlatform::outputIsConsole() { return windowsConsole::outputIsConsole(); }

WallTime WindowsPlatform::now() { return windowsSystem::now(); }

std::unique_ptr<InterruptHandler> WindowsPlatform::handleInterrupts(std::function<void()> onPress) {
    return windowsConsole::handleInterrupts(std::move(onPress));
}

void WindowsPlatform::endProcess(int status, const char* lastLine) { windowsConsole::endProcess(status, lastLine); }

std::uint64_t WindowsPlatform::monotonicMilliseconds() { return windowsSystem::monotonicMilliseconds(); }

bool WindowsPlatform::readFile(const std::string& path, std::string& content, std::uint32_t& code) {
    return windowsSystem::readFile(path, content, code);
}

bool WindowsPlatform::writeFile(const std::string& path, const std::string& content, std::uint32_t& code) {
    return windowsSystem::writeFile(path, content, code);
}

std::uint32_t WindowsPlatform::readMachineText(const std::string& key, const std::string& name, std::string& text) {
    return windowsSystem::readMachineText(key, name, text);
}

std::uint32_t WindowsPlatform::deleteMachineValue(const std::string& key, const std::string& name) {
    return windowsSystem::deleteMachineValue(key, name);
}

std::size_t WindowsPlatform::consoleWidth() { return windowsConsole::outputWidth(); }
