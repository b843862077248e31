#pragma once
// Device configuration: applies IP settings to one adapter and verifies them.

#include <cstdint>
#include <string>

// The process-wide engine behind Configure.
class ConfigureEngine {
public:
    ConfigureEngine();
    virtual ~ConfigureEngine();

    std::uint32_t configure(const std::string& device, const std::string& parameters);
};
