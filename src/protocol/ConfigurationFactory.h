#pragma once

#include <string>

#include "framework/ComponentFactory.h"

// Builds the "configuration" chain for one Configure call: an NcfComponent for the adapter of
// the record text above the agent that sends to the record's subnet. A process-wide singleton
// that registers itself in the ComponentFactoryRegistry while it exists.
class ConfigurationFactory : public ComponentFactory {
public:
    ConfigurationFactory();
    ~ConfigurationFactory() override;

    // The chain's NcfComponent, linked under the caller, or null when a component could not be
    // built (the Exception goes no further). The name argument is not used.
    Component* create(Component* caller, const std::string& name, const std::string& record) override;
    // Deletes the agent (the component's link 1), then the component.
    void destroy(Component* component) override;
    std::string getName() const override;

    static ConfigurationFactory* getInstance();
    static bool exists();
    static void destroyInstance();

protected:
    // The bottom of the chain, built from the record text: the agent that owns the socket and
    // sends to the record's BROADCASTADDRESS and IPPORT. Raises when it cannot be built.
    virtual Component* createAgent(const std::string& record);
};
