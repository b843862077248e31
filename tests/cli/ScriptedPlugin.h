#pragma once
// A plug-in for running the whole program in a test: it keeps to the exports' buffer protocol
// (Enumerate over a list of records, ResolveHostName over one text), answers with codes the
// test sets, and logs every call in order with what it was given.

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PluginApi.h"

struct PluginScript {
    std::vector<std::string> records;
    std::uint32_t initializeCode = 0;
    std::uint32_t discoverCode = 0;
    std::uint32_t enumerateCode = 0;  // returned instead of the protocol's own codes when not 0
    bool enumerateFilterSelectsNothing = false;  // a filter that is not empty matches no record
    std::uint32_t configureCode = 0;
    std::string resolved;             // ResolveHostName's answer; empty: the name does not resolve
    // ResolveHostName's answers by name, when not empty (a name missing here does not resolve).
    std::map<std::string, std::string> addresses;
    std::uint32_t resolveCode = 0;    // returned instead of the protocol's own codes when not 0
    std::uint32_t registerCode = 0;
    // The texts of the report of the last search; reportCode instead of the protocol's own codes
    // when not 0 (127: a plug-in without the export).
    std::vector<std::string> report;
    std::uint32_t reportCode = 0;
    // Repeated searches: the records of the n-th Discover, when there is an n-th entry.
    std::vector<std::vector<std::string>> recordsOfRound;
    unsigned discovers = 0;
    std::string versionResource;      // the plug-in's VERSIONINFO bytes
    std::string storedSearchKey = "Software\\Corvane Tools\\Pcm\\Shared\\Nlt3\\Settings\\Ncf";
    // What happens while Discover or Configure runs (the name of the call is given), such as a
    // Ctrl-C of the user's.
    std::function<void(const std::string& call)> during;
    // A clock in milliseconds that only Configure moves, by configureMilliseconds.
    std::uint64_t clockMs = 1000;
    std::uint64_t configureMilliseconds = 0;
    // The records that Configure leaves in the table, when not empty.
    std::vector<std::string> recordsAfterConfigure;
    std::vector<std::string> log;
};

class ScriptedPlugin : public PluginApi {
public:
    explicit ScriptedPlugin(PluginScript& script) : script_(script) {}

    std::uint32_t initialize() override {
        script_.log.push_back("Initialize");
        return script_.initializeCode;
    }
    std::uint32_t uninitialize() override {
        script_.log.push_back("Uninitialize");
        return 0;
    }
    std::uint32_t discover(const char* parameters) override {
        script_.log.push_back(std::string("Discover ") + parameters);
        if (script_.discovers < script_.recordsOfRound.size()) script_.records = script_.recordsOfRound[script_.discovers];
        ++script_.discovers;
        if (script_.during) script_.during("Discover");
        return script_.discoverCode;
    }
    std::uint32_t enumerate(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize,
                            const char* filter) override {
        script_.log.push_back("Enumerate " + std::to_string(bufferSize) + " " + filter);
        if (script_.enumerateCode != 0) return script_.enumerateCode;
        static const std::vector<std::string> none;
        const std::vector<std::string>& records =
            script_.enumerateFilterSelectsNothing && *filter != '\0' ? none : script_.records;
        std::uint32_t needed = 0;
        for (const std::string& record : records) needed += static_cast<std::uint32_t>(record.size() + 1);
        *neededSize = needed;
        if (bufferSize < needed) return 122;
        for (const std::string& record : records) {
            std::memcpy(buffer, record.c_str(), record.size() + 1);
            buffer += record.size() + 1;
        }
        return 0;
    }
    std::uint32_t configure(const char* device, const char* parameters) override {
        script_.log.push_back(std::string("Configure ") + device + " | " + parameters);
        if (script_.during) script_.during("Configure");
        script_.clockMs += script_.configureMilliseconds;
        if (!script_.recordsAfterConfigure.empty()) script_.records = script_.recordsAfterConfigure;
        return script_.configureCode;
    }
    std::uint32_t resolveHostName(const char* hostName, char* buffer, std::uint32_t bufferSize,
                                  std::uint32_t* neededSize) override {
        script_.log.push_back(std::string("ResolveHostName ") + hostName + " " + std::to_string(bufferSize));
        if (script_.resolveCode != 0) return script_.resolveCode;
        std::string result = script_.resolved;
        if (!script_.addresses.empty()) {
            const auto found = script_.addresses.find(hostName);
            result = found == script_.addresses.end() ? std::string() : found->second;
        }
        *neededSize = static_cast<std::uint32_t>(result.size() + 1);
        if (bufferSize < *neededSize) return 122;
        std::memcpy(buffer, result.c_str(), result.size() + 1);
        return 0;
    }
    std::uint32_t registerRemoteSubnets(const char* parameters) override {
        script_.log.push_back(std::string("RegisterRemoteSubnets ") + parameters);
        return script_.registerCode;
    }

    std::uint32_t reportLastSearch(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize) override {
        script_.log.push_back("ReportLastSearch " + std::to_string(bufferSize));
        if (script_.reportCode != 0) return script_.reportCode;
        std::uint32_t needed = 0;
        for (const std::string& text : script_.report) needed += static_cast<std::uint32_t>(text.size() + 1);
        *neededSize = needed;
        if (bufferSize < needed) return 122;
        for (const std::string& text : script_.report) {
            std::memcpy(buffer, text.c_str(), text.size() + 1);
            buffer += text.size() + 1;
        }
        return 0;
    }

    std::string versionResource() override {
        script_.log.push_back("versionResource");
        return script_.versionResource;
    }
    std::string storedSearchKey() override {
        script_.log.push_back("storedSearchKey");
        return script_.storedSearchKey;
    }

private:
    PluginScript& script_;
};
