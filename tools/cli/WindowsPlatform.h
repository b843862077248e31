#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Platform.h"

// The program's platform on Windows: the plug-in beside cvnt.exe, the wide-character calls for
// every path (LoadLibraryExW, GetModuleFileNameW, CreateFileW) with UTF-8 for the portable code,
// FormatMessageW, the console's live line and its Ctrl-C, files and the registry.
class WindowsPlatform : public Platform {
public:
    // The arguments after the program's name, read from the wide command line
    // (CommandLineToArgvW) and given as UTF-8: a path or a filter value typed with characters
    // outside the ANSI code page arrives as it was typed.
    static std::vector<std::string> commandLineArguments();

    // LoadLibraryExW's signature: what loads the plug-in.
    using LoadFunction = HMODULE(WINAPI*)(LPCWSTR file, HANDLE reserved, DWORD flags);
    // Makes every later load of the plug-in go through `function`; returns the one used before.
    static LoadFunction replaceLoadFunction(LoadFunction function);

    // What the system calls, on a thread that it starts, for a Ctrl-C or Ctrl-Break while a
    // handler of watchForStop or handleInterrupts is active. Public for the tests, which press
    // the keys by calling it on threads of their own.
    static BOOL WINAPI onConsoleControl(DWORD type);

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
