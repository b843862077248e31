#pragma once
// The straightforward reading of a discovery reply, kept as the reference that the linear
// reader (ReplyLines) is compared with and measured against: both services' TXT answers
// through the message reader, the "_host-config" lines first, as the service entries add them.

#include <string>

#include "framework/ServiceMessage.h"
#include "protocol/DnsReply.h"

inline void addServiceLines(ServiceMessage& message) {
    for (const std::string& line :
         hostConfigLines(findTxtStrings(message.datagram(), message.recordsOffset(), std::string(kHostConfigLabel))))
        message.addResult(line);
    for (const std::string& line :
         networkScanLines(findTxtStrings(message.datagram(), message.recordsOffset(), std::string(kNetworkScanLabel))))
        message.addResult(line);
}
