#pragma once

#include <string>
#include <vector>

#include "framework/ServiceEntry.h"

// A service whose answer is a TXT record: it asks for "<service>.<protocol>.<domain>" (an SRV
// question of class IN) and reads the TXT strings of the first record whose owner name holds
// the service label, turned into lines by the service's own rule. It registers itself in the
// ServiceRegistry under the service label while it exists.
class TxtServiceEntry : public ServiceEntry {
public:
    // The labels are process-wide constants that outlive the entry.
    TxtServiceEntry(const std::string& service, const std::string& protocol, const std::string& domain);
    ~TxtServiceEntry() override;

    void readAnswers(ServiceMessage& message) override;
    void addQuery(ServiceMessage& message) override;

protected:
    // The lines that the TXT strings of this service's answer stand for.
    virtual std::vector<std::string> linesOf(const std::vector<std::string>& strings) const = 0;

private:
    const std::string& service_;
    const std::string& protocol_;
    const std::string& domain_;
};
