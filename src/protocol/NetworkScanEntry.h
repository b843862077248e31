#pragma once

#include <string>

#include "framework/ServiceEntry.h"

// The "_network-scan" service: asks for "_network-scan._tcp.local" and reads every string of
// its TXT answer as a line, empty ones too, with the first "=" turned into a blank. A
// process-wide singleton that registers itself in the ServiceRegistry under its label while
// it exists.
class NetworkScanEntry : public ServiceEntry {
public:
    NetworkScanEntry();
    ~NetworkScanEntry() override;

    void readAnswers(ServiceMessage& message) override;
    void addQuery(ServiceMessage& message) override;

    static const std::string& serviceLabel();

    static NetworkScanEntry* getInstance();
    static bool exists();
    static void destroyInstance();
};
