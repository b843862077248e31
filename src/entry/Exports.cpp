#include "entry/Exports.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/PcmClient.h"
#include "configure/ConfigureEngine.h"
#include "configure/HostNames.h"
#include "discovery/DiscoveryEngine.h"
#include "discovery/SweepRanges.h"
#include "entry/ExportGuard.h"
#include "entry/Singletons.h"
#include "os/CriticalSectionLock.h"
#include "settings/Localize.h"
#include "settings/SettingsStore.h"
#include "text/TaggedText.h"

namespace {

// The buffer protocol of a list of strings: the needed size is the strings' lengths and their
// NULs (no NUL after the last); 122 leaves the buffer untouched.
std::uint32_t writeStrings(const std::vector<const std::string*>& strings, char* buffer, std::uint32_t bufferSize,
                           std::uint32_t& neededSize) {
    std::uint32_t needed = 0;
    for (const std::string* text : strings) needed += static_cast<std::uint32_t>(text->size()) + 1;
    neededSize = needed;
    if (bufferSize < needed) return ERROR_INSUFFICIENT_BUFFER;
    char* out = buffer;
    for (const std::string* text : strings) {
        std::memcpy(out, text->c_str(), text->size() + 1);
        out += text->size() + 1;
    }
    return 0;
}

}  // namespace

extern "C" {

std::uint32_t CVNT_API Initialize() {
    return runGuarded([] {
        moduleObject();
        return std::uint32_t{0};
    });
}

std::uint32_t CVNT_API Uninitialize() {
    return runGuarded([] {
        // A host that stops while a Discover or a Configure still runs must not destroy the
        // engines under it: the API lock waits for that call first. It is taken before the
        // module lock and the creation locks, in the order the locked exports follow.
        CriticalSectionLock guard(apiLock());
        destroyModuleObject();
        return std::uint32_t{0};
    });
}

std::uint32_t CVNT_API Discover(const char* parameters) {
    return runGuarded([&] {
        CriticalSectionLock guard(apiLock());
        if (parameters == nullptr) return std::uint32_t{ERROR_INVALID_PARAMETER};
        return discoveryEngine()->discover(parameters);
    });
}

std::uint32_t CVNT_API Enumerate(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize, const char* filter) {
    if (buffer == nullptr || neededSize == nullptr || filter == nullptr) return ERROR_INVALID_PARAMETER;
    return runGuarded([&] {
        *neededSize = 0;
        CriticalSectionLock guard(apiLock());
        // The stored records themselves: the API lock keeps the table unchanged while they are read.
        std::vector<const std::string*> records;
        const std::uint32_t code = discoveryEngine()->enumerate(records, filter);
        if (code != 0) return code;
        return writeStrings(records, buffer, bufferSize, *neededSize);
    });
}

std::uint32_t CVNT_API Configure(const char* device, const char* parameters) {
    if (device == nullptr || parameters == nullptr) return ERROR_INVALID_ADDRESS;
    return runGuarded([&] {
        CriticalSectionLock guard(apiLock());
        return configureEngine()->configure(device, parameters);
    });
}

std::uint32_t CVNT_API ResolveHostName(const char* hostName, char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize) {
    if (hostName == nullptr || buffer == nullptr || neededSize == nullptr) return ERROR_INVALID_PARAMETER;
    return runGuarded([&] {
        *neededSize = 0;
        std::string address;
        resolveHostName(hostName, address);
        const std::uint32_t needed = static_cast<std::uint32_t>(address.size()) + 1;
        *neededSize = needed;
        if (bufferSize < needed) return std::uint32_t{ERROR_INSUFFICIENT_BUFFER};
        std::memcpy(buffer, address.c_str(), needed);
        return std::uint32_t{0};
    });
}

std::uint32_t CVNT_API RegisterRemoteSubnets(const char* parameters) {
    if (parameters == nullptr) return ERROR_INVALID_PARAMETER;
    return runGuarded([&] {
        const std::string text(parameters);
        std::string remoteSubnets;
        if (!getTagValue(text, "RemoteSubnets", remoteSubnets) || remoteSubnets.empty()) {
            return std::uint32_t{ERROR_INVALID_PARAMETER};
        }
        // The service runs the stored search on its own schedule, holding the plug-in's lock
        // for all of it: its ranges may hold a /16, not the /8 of a Discover.
        SweepRanges ranges;
        if (!readSweep(text, kMostStoredSweepHosts, ranges)) return std::uint32_t{ERROR_INVALID_PARAMETER};
        CriticalSectionLock guard(apiLock());
        // Stored in the form of a Discover text, so that the service's next discovery over the
        // network transport searches the local subnets and the caller's remote ones.
        const std::string search = "<LocalSubnets>1</LocalSubnets>" + text;
        Localize::createInstance(moduleHandle());
        SettingsStore store;
        if (!store.setText(SettingsStore::kSearchKeyPath, SettingsStore::kSearchValueName, search,
                           SettingsStore::kSharedArea)) {
            return static_cast<std::uint32_t>(::GetLastError());
        }
        auto client = std::make_unique<PcmClient>(moduleHandle(), std::string(), false);
        return client->PcmDiscovery("NETWORK_TRANSPORT", "");
    });
}

std::uint32_t CVNT_API ReportLastSearch(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize) {
    if (buffer == nullptr || neededSize == nullptr) return ERROR_INVALID_PARAMETER;
    return runGuarded([&] {
        *neededSize = 0;
        // Under the API lock, as Enumerate: the report is written by the search that holds it.
        CriticalSectionLock guard(apiLock());
        const std::vector<std::string> texts = discoveryEngine()->report().texts();
        std::vector<const std::string*> strings;
        strings.reserve(texts.size());
        for (const std::string& text : texts) strings.push_back(&text);
        return writeStrings(strings, buffer, bufferSize, *neededSize);
    });
}

}  // extern "C"
