#pragma once

#include <string>

#include "framework/ComponentFactory.h"

// Builds the "discovery" chain of one pass: a protocol component without an adapter above a
// DiscoveryAgent aimed at the pass's target. A process-wide singleton that registers itself in
// the ComponentFactoryRegistry while it exists.
class DiscoveryFactory : public ComponentFactory {
public:
    DiscoveryFactory();
    ~DiscoveryFactory() override;

    // The chain's protocol component, linked under the owner, or null when building failed
    // (the Exception goes no further). The name argument is not used.
    Component* create(Component* owner, const std::string& name, const std::string& parameters) override;
    // Deletes the agent (the component's link 1), then the component.
    void destroy(Component* component) override;
    std::string getName() const override;

    static DiscoveryFactory* getInstance();
    static bool exists();
    static void destroyInstance();
};
