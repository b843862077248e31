#pragma once

#include "Platform.h"

// The program's platform on Windows: the plug-in beside cvnt.exe, LoadLibraryA, FormatMessageA,
// the console's live line and its Ctrl-C.
class WindowsPlatform : public Platform {
public:
    std::string defaultPluginPath() override;
    std::unique_ptr<PluginApi> loadPlugin(const std::string& path) override;
    std::string programVersionResource() override;
    std::string systemText(std::uint32_t code) override;
    std::unique_ptr<ElapsedLine> startElapsedLine(const std::string& label) override;
    std::unique_ptr<StopRequest> watchForStop() override;
    void useBinaryOutput() override;
};
