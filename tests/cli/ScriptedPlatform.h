#pragma once
// A platform for running the whole program in a test: it hands out a ScriptedPlugin (or fails
// to load with a code the test sets), answers system texts from a table, and logs the live
// line's start and end and the stop notice into the plug-in's log, so that the log shows the
// order of everything. Its clock stands still but for one second per Discover made, so that
// rounds have times of their own. Files and registry values come from tables (files written go
// into one); a Ctrl-C is
// pressCtrlC(), and the end of the process is the exception ProcessEnded, which the program's
// own handlers do not catch.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Errors.h"
#include "Platform.h"
#include "ScriptedPlugin.h"

// endProcess of the scripted platform: no std::exception, so it passes the program's handlers.
// It carries the last line, which the program hands to the platform instead of its streams.
struct ProcessEnded {
    int status;
    std::string lastLine;
};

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
    bool consoleOutput = false;  // standard output is a console
    // 2026-12-24T07:12:03.120Z, in a time zone one hour ahead of UTC.
    WallTime clock{1798096323120, 60};
    std::map<std::string, std::string> files;  // path to content; another path gives error 2
    std::map<std::string, std::string> written;  // what writeFile wrote, by path
    std::uint32_t writeCode = 0;                 // not 0: writeFile fails with it
    // Registry values under HKEY_LOCAL_MACHINE by key and name; registryCode, when not 0, is
    // the answer of every registry call instead.
    std::map<std::pair<std::string, std::string>, std::string> machineValues;
    std::uint32_t registryCode = 0;
    std::uint32_t machineValueType = 1;  // REG_SZ; another type reads as "not text"

    // A Ctrl-C of the user's: the handler of the program, if one is active, runs.
    void pressCtrlC() {
        script.log.push_back("Ctrl-C");
        if (onPress_) onPress_();
    }
    bool handlingInterrupts() const { return static_cast<bool>(onPress_); }

    std::string defaultPluginPath() override { return "C:\\cvnt\\cvntncf.dll"; }
    std::unique_ptr<PluginApi> loadPlugin(const std::string& path) override {
        script.log.push_back("load " + path);
        if (loadCode != 0) throw CallFailure("LoadLibraryExW(" + path + ")", loadCode, std::string(), path);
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
    bool outputIsConsole() override { return consoleOutput; }
    WallTime now() override {
        WallTime time = clock;
        time.utcMilliseconds += 1000 * static_cast<std::int64_t>(script.discovers);
        return time;

    }
    std::unique_ptr<InterruptHandler> handleInterrupts(std::function<void()> onPress) override {
        onPress_ = std::move(onPress);
        return std::make_unique<ScriptedInterrupts>(*this);
    }
    [[noreturn]] void endProcess(int status, const char* lastLine) override {
        script.log.push_back("end " + std::to_string(status));
        onPress_ = nullptr;
        throw ProcessEnded{status, lastLine};
    }
    std::uint64_t monotonicMilliseconds() override { return script.clockMs; }
    // Runs at every readFile before it answers, such as an allocation that fails.
    std::function<void(const std::string& path)> duringRead;
    bool readFile(const std::string& path, std::string& content, std::uint32_t& code) override {
        script.log.push_back("read " + path);
        if (duringRead) duringRead(path);
        const auto found = files.find(path);
        if (found == files.end()) {
            code = 2;
            return false;
        }
        content = found->second;
        return true;
    }
    bool writeFile(const std::string& path, const std::string& content, std::uint32_t& code) override {
        script.log.push_back("write " + path);
        if (writeCode != 0) {
            code = writeCode;
            return false;
        }
        written[path] = content;
        return true;
    }
    std::uint32_t readMachineText(const std::string& key, const std::string& name, std::string& text) override {
        script.log.push_back("read HKLM\\" + key + " " + name);
        if (registryCode != 0) return registryCode;
        const auto found = machineValues.find({key, name});
        if (found == machineValues.end()) return 2;
        if (machineValueType != 1) return 13;
        text = found->second;
        return 0;
    }
    std::uint32_t deleteMachineValue(const std::string& key, const std::string& name) override {
        script.log.push_back("delete HKLM\\" + key + " " + name);
        if (registryCode != 0) return registryCode;
        return machineValues.erase({key, name}) == 1 ? 0 : 2;
    }
    std::size_t width = 0;  // the console's width; 0: standard output is not a console
    std::size_t consoleWidth() override { return width; }
    std::unique_ptr<ElapsedLine> startElapsedLine(const std::string& label) override {
        script.log.push_back("line " + label);
        return std::make_unique<LoggedLine>(script.log);
    }

private:
    std::function<void()> onPress_;

    class ScriptedInterrupts : public InterruptHandler {
    public:
        explicit ScriptedInterrupts(ScriptedPlatform& platform) : platform_(platform) {}
        ~ScriptedInterrupts() override {
            platform_.onPress_ = nullptr;
        }

    private:
        ScriptedPlatform& platform_;
    };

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
        void setNotice(const std::string& line) override {
            platform_.script.log.push_back(line.empty() ? "notice cleared" : "notice " + line);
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
