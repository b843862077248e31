#pragma once

class ServiceMessage;

// One service of the discovery query: adds its question to an outgoing message and reads its
// answers out of a reply. The plain entry asks nothing and answers with one empty text.
class ServiceEntry {
public:
    ServiceEntry();
    virtual ~ServiceEntry();
    ServiceEntry(const ServiceEntry&) = delete;
    ServiceEntry& operator=(const ServiceEntry&) = delete;

    virtual void readAnswers(ServiceMessage& message);
    virtual void addQuery(ServiceMessage& message);
};
