#pragma once
// A platform for running the whole program in a test: it hands out a ScriptedPlugin (or fails
// to load with a code the test sets), answers system texts from a table, and logs the live
// line's start and end into the plug-in's log, so that the log shows the order of everything.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CallFailure.h"
#include "Platform.h"
#include "ScriptedPlugin.h"

class ScriptedPlatform : public Platform {
public:
    PluginScript script;
    std::uint32_t loadCode = 0;  // not 0: loading fails with it
    std::map<std::uint32_t, std::string> systemTexts;

    std::string defaultPluginPath() override { return "C:\\cvnt\\cvntncf.dll"; }
    std::unique_ptr<PluginApi> loadPlugin(const std::string& path) override {
        script.log.push_back("load " + path);
        if (loadCode != 0) throw CallFailure("LoadLibraryA(" + path + ")", loadCode);
        return std::make_unique<ScriptedPlugin>(script);
    }
    std::string systemText(std::uint32_t code) override {
        const auto found = systemTexts.find(code);
        return found == systemTexts.end() ? std::string() : found->second;
    }
    void useBinaryOutput() override { script.log.push_back("binary output"); }
    std::unique_ptr<ElapsedLine> startElapsedLine(const std::string& label) override {
        script.log.push_back("line " + label);
        return std::make_unique<LoggedLine>(script.log);
    }

private:
    class LoggedLine : public ElapsedLine {
    public:
        explicit LoggedLine(std::vector<std::string>& log) : log_(log) {}
        ~LoggedLine() override { log_.push_back("line cleared"); }

    private:
        std::vector<std::string>& log_;
    };
};
