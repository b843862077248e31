#pragma once
// A platform for running the whole program in a test: it hands out a ScriptedPlugin (or fails
// to load with a code the test sets), answers system texts from a table, and logs the live
// line's start and end into the plug-in's log, so that the log shows the order of everything.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Errors.h"
#include "Platform.h"
#include "ScriptedPlugin.h"

class ScriptedPlatform : public Platform {
public:
    PluginScript script;
    std::uint32_t loadCode = 0;  // not 0: loading fails with it
    std::map<std::uint32_t, std::string> systemTexts;
    std::string programVersion;  // the program's VERSIONINFO bytes
    // The stop request: asked for once this many Discover calls have been made (0: never),
    // or during the wait after that many.
    unsigned stopAfterDiscovers = 0;
    unsigned stopDuringWaitAfterDiscovers = 0;

    std::string defaultPluginPath() override { return "C:\\cvnt\\cvntncf.dll"; }
    std::unique_ptr<PluginApi> loadPlugin(const std::string& path) override {
        script.log.push_back("load " + path);
        if (loadCode != 0) throw CallFailure("LoadLibraryA(" + path + ")", loadCode);
        return std::make_unique<ScriptedPlugin>(script);
    }
    std::string programVersionResource() override { return programVersion; }
    std::string systemText(std::uint32_t code) override {
        const auto found = systemTexts.find(code);
        return found == systemTexts.end() ? std::string() : found->second;
    }
    std::unique_ptr<StopRequest> watchForStop() override {
        script.log.push_back("stop watched");
        return std::make_unique<ScriptedStop>(*this);
    }
    void useBinaryOutput() override { script.log.push_back("binary output"); }
    std::unique_ptr<ElapsedLine> startElapsedLine(const std::string& label) override {
        script.log.push_back("line " + label);
        return std::make_unique<LoggedLine>(script.log);
    }

private:
    class ScriptedStop : public StopRequest {
    public:
        explicit ScriptedStop(ScriptedPlatform& platform) : platform_(platform) {}
        ~ScriptedStop() override { platform_.script.log.push_back("stop unwatched"); }
        bool requested() override {
            return platform_.stopAfterDiscovers != 0 && platform_.script.discovers >= platform_.stopAfterDiscovers;
        }
        bool waitFor(std::uint32_t milliseconds) override {
            platform_.script.log.push_back("wait " + std::to_string(milliseconds));
            return requested() || (platform_.stopDuringWaitAfterDiscovers != 0 &&
                                   platform_.script.discovers >= platform_.stopDuringWaitAfterDiscovers);
        }

    private:
        ScriptedPlatform& platform_;
    };

    class LoggedLine : public ElapsedLine {
    public:
        explicit LoggedLine(std::vector<std::string>& log) : log_(log) {}
        ~LoggedLine() override { log_.push_back("line cleared"); }

    private:
        std::vector<std::string>& log_;
    };
};
