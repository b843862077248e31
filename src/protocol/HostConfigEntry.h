#pragma once

#include <string>

#include "framework/ServiceEntry.h"

// The "_host-config" service: asks for "_host-config._udp.local" and reads every non-empty
// string of its TXT answer as a line. A process-wide singleton that registers itself in the
// ServiceRegistry under its label while it exists.
class HostConfigEntry : public ServiceEntry {
public:
    HostConfigEntry();
    ~HostConfigEntry() override;

    void readAnswers(ServiceMessage& message) override;
    void addQuery(ServiceMessage& message) override;

    static const std::string& serviceLabel();

    static HostConfigEntry* getInstance();
    static bool exists();
    static void destroyInstance();
};
