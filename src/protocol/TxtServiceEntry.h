#pragma once

#include <string>

#include "framework/ServiceEntry.h"

class ReplyCursor;
class TextLines;

// A service whose answer is a TXT record: it asks for "<service>.<protocol>.<domain>" (an SRV
// question of class IN) and reads the TXT strings of the first record whose owner name holds
// the service label, turned into lines by the service's own rule, in place: the reply is
// walked once for the service and each line is copied once, into the message's results.
class TxtServiceEntry : public ServiceEntry {
public:
    // How one TXT string becomes a line.
    enum class LineRule {
        kNonEmptyUnchanged,   // every non-empty string, unchanged
        kFirstEqualsToBlank,  // every string, empty ones too, its first "=" turned into a blank
    };

    // The labels are process-wide constants that outlive the entry. Registering the entry is
    // the owner's part (the two service singletons register themselves).
    TxtServiceEntry(const std::string& service, const std::string& protocol, const std::string& domain, LineRule rule);
    ~TxtServiceEntry() override;

    void readAnswers(ServiceMessage& message) override;
    void addQuery(ServiceMessage& message) override;

    const std::string& service() const { return service_; }
    // The lines that the TXT strings of this service's answer (its RDATA) stand for, appended
    // to `lines`; the strings are read until none is left whole.
    void linesOf(ReplyCursor data, TextLines& lines) const;

private:
    const std::string& service_;
    const std::string& protocol_;
    const std::string& domain_;
    const LineRule rule_;
};
