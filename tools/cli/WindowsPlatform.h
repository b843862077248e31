#pragma once

#include "Platform.h"

// The program's platform on Windows, from three parts that change for reasons of their own:
// the plug-in's binding (PluginLibrary), the console (windowsConsole) and the plain system
// calls (windowsSystem).
class WindowsPlatform : public Platform {
public:
    std::string defaultPluginPath() override;
    std::unique_ptr<PluginApi> loadPlugin(const std::string& path) override;
    std::string programVersionResource() override;
    std::string systemText(std::uint32_t code) override;
    std::unique_ptr<ElapsedLine> startElapsedLine(const std::string& label) override;
    std::unique_ptr<StopRequest> watchForStop() override;
    void useBinaryOutput() override;
    bool outputIsConsole() override;
    WallTime now() override;
    std::unique_ptr<InterruptHandler> handleInterrupts(std::function<void()> onPress) override;
    [[noreturn]] void endProcess(int status, const char* lastLine) override;
    std::uint64_t monotonicMilliseconds() override;
    bool readFile(const std::string& path, std::string& content, std::uint32_t& code) override;
    bool writeFile(const std::string& path, const std::string& content, std::uint32_t& code) override;
    std::uint32_t readMachineText(const std::string& key, const std::string& name, std::string& text) override;
    std::uint32_t deleteMachineValue(const std::string& key, const std::string& name) override;
    std::size_t consoleWidth() override;
};
