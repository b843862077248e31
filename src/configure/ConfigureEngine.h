#pragma once

#include <cstdint>
#include <string>

#include "framework/VisitableComponent.h"

// The process-wide engine behind Configure: switches one adapter to DHCP or to a static
// address, mask and gateway with one command through a "configuration" chain, then checks that
// the adapter can be found again. Keeps no state between calls; runs under the API lock and can
// take minutes.
class ConfigureEngine : public VisitableComponent {
public:
    ConfigureEngine();
    ~ConfigureEngine() override;

    // 0, or 487 (invalid address, or the network or broadcast address of its subnet), 1227
    // (new address in use), 1167 (adapter not found before or after), 1325 / 1117 (adapter
    // refused or failed), 1460 (no reply).
    std::uint32_t configure(const std::string& device, const std::string& parameters);
    // Waits 5 s, then searches up to 30 times, 5 s apart, for the adapter of the record.
    bool waitForAdapter(std::string record);

    // Calls visitConfigureEngine of a plug-in visitor.
    void accept(Visitor& visitor) override;
    void receive(ByteBuffer& buffer) override;

    static ConfigureEngine* getInstance();
    static void destroyInstance();

    // The pauses of waitForAdapter, in milliseconds: before the first search and between searches.
    static constexpr std::uint32_t kFirstPause = 5000;
    static constexpr std::uint32_t kSearchPause = 5000;
    static constexpr int kSearches = 30;
};
