#pragma once

#include <map>
#include <string>

#include "framework/ComponentFactory.h"

class CriticalSection;

// The process-wide map from chain name to chain factory. It never deletes the factories it
// maps: they are singletons that register themselves when built and unregister when destroyed.
class ComponentFactoryRegistry : public ComponentFactory {
public:
    ComponentFactoryRegistry();
    ~ComponentFactoryRegistry() override;

    // The factory registered under that exact name builds the chain; an unknown name gives null.
    Component* create(Component* caller, const std::string& name, const std::string& parameters) override;
    // Handed to the factory named by the component's name; nothing happens for an unknown name.
    void destroy(Component* component) override;
    // The first non-empty text of the registered factories, in name order.
    std::string getText() const override;

    // Stores the factory under its getName(), replacing one of that name. Holds the lock that
    // guards the registry's creation.
    void registerFactory(ComponentFactory& factory);
    void unregisterFactory(ComponentFactory& factory);
    // The factory registered under that name, or null.
    ComponentFactory* findFactory(const std::string& name) const;

    // The process-wide registry, created on first use.
    static ComponentFactoryRegistry* getInstance();
    // The process-wide registry if it exists, without creating it.
    static ComponentFactoryRegistry* existingInstance();
    // Deletes the process-wide registry without taking its creation lock.
    static void destroyInstance();
    static CriticalSection& creationLock();

private:
    std::map<std::string, ComponentFactory*> factories_;
};
