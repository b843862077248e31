#pragma once

#include <string>

#include "framework/ServiceEntry.h"

class ReplyCursor;
class TextLines;
struct ServiceAnswers;

// A service whose answer is a TXT record: it asks for "<service>.<protocol>.<domain>" (an SRV
// question of class IN) and reads the TXT strings of the first record whose owner name holds
// the service label, turned into lines by the service's own rule, in place. The reply is
// searched once for the answers of every service of the discovery (findServiceAnswers), by the
// first entry that reads it unless the search was made before; each entry then reads its own
// answer, and each line is copied once, into the message's results. The service label must be
// one of kServiceLabels (protocol/DnsReply.h).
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
    // Records a search's answers in the message, which then counts as searched.
    static void recordAnswers(const ServiceAnswers& found, ServiceMessage& message);
    // The lines that the TXT strings of this service's answer (its RDATA) stand for, appended
    // to `lines`; the strings are read until none is left whole.
    void linesOf(ReplyCursor data, TextLines& lines) const;

private:
    const std::string& service_;
    const std::string& protocol_;
    const std::string& domain_;
    const LineRule rule_;
};
