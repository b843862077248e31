#pragma once

#include <string>
#include <vector>

#include "protocol/TxtServiceEntry.h"

// The "_host-config" service: asks for "_host-config._udp.local" and reads every non-empty
// string of its TXT answer as a line. A process-wide singleton.
class HostConfigEntry : public TxtServiceEntry {
public:
    HostConfigEntry();
    ~HostConfigEntry() override;

    static const std::string& serviceLabel();

    static HostConfigEntry* getInstance();
    static bool exists();
    static void destroyInstance();

protected:
    std::vector<std::string> linesOf(const std::vector<std::string>& strings) const override;
};
