#pragma once

#include <map>
#include <string>

#include "framework/ServiceEntry.h"

// The process-wide map from service label to service entry: the one place that knows which
// services the discovery asks for. It asks every registered entry in label order and never
// deletes them: they are singletons that register themselves when built.
class ServiceRegistry : public ServiceEntry {
public:
    ServiceRegistry();
    ~ServiceRegistry() override;

    void readAnswers(ServiceMessage& message) override;
    void addQuery(ServiceMessage& message) override;

    // Stores the entry under the label, replacing one of that label.
    void registerEntry(const std::string& label, ServiceEntry* entry);
    void unregisterEntry(const std::string& label);
    // The entry registered under that label, or null.
    ServiceEntry* findEntry(const std::string& label) const;

    // The process-wide registry, created on first use.
    static ServiceRegistry* getInstance();
    // The process-wide registry if it exists, without creating it.
    static ServiceRegistry* existingInstance();
    static void destroyInstance();

private:
    template <class Ask>
    void askEveryEntry(Ask ask);

    std::map<std::string, ServiceEntry*> entries_;
};
