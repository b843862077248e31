#pragma once

#include <string>

#include "protocol/TxtServiceEntry.h"

// The "_network-scan" service: asks for "_network-scan._tcp.local" and reads every string of
// its TXT answer as a line, its first "=" turned into a blank (an empty string gives an empty
// line). A process-wide singleton, registered in the ServiceRegistry under its label while it
// exists.
class NetworkScanEntry : public TxtServiceEntry {
public:
    NetworkScanEntry();
    ~NetworkScanEntry() override;

    static const std::string& serviceLabel();

    static NetworkScanEntry* getInstance();
    static bool exists();
    static void destroyInstance();
};
