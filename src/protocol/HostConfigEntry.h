#pragma once

#include <string>

#include "protocol/TxtServiceEntry.h"

// The "_host-config" service: asks for "_host-config._udp.local" and reads every non-empty
// string of its TXT answer as a line. A process-wide singleton, registered in the
// ServiceRegistry under its label while it exists.
class HostConfigEntry : public TxtServiceEntry {
public:
    HostConfigEntry();
    ~HostConfigEntry() override;

    static const std::string& serviceLabel();

    static HostConfigEntry* getInstance();
    static bool exists();
    static void destroyInstance();
};
