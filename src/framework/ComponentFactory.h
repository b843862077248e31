#pragma once

#include <memory>
#include <string>

#include "framework/ChainReturn.h"

class Component;

// Builds and destroys a component chain for one name. The plain factory is the "default"
// one: it builds nothing and hands out the process-wide NullComponent.
class ComponentFactory {
public:
    ComponentFactory();
    virtual ~ComponentFactory();
    ComponentFactory(const ComponentFactory&) = delete;
    ComponentFactory& operator=(const ComponentFactory&) = delete;

    // The chain of create, owned: it goes back to this factory's destroy when its holder lets
    // it go. Empty when create gives no chain. The way callers take chains.
    OwnedChain build(Component* caller, const std::string& name, const std::string& parameters);

    // The chain's upper component under `caller`, or null. The chain belongs to whoever called
    // create until it hands the upper component back to destroy (build holds it so).
    virtual Component* create(Component* caller, const std::string& name, const std::string& parameters);
    // Destroys what this factory built, the chain below the component included.
    virtual void destroy(Component* component);
    virtual std::string getText() const;
    virtual std::string getName() const;
    virtual void setName(const std::string& name);

protected:
    // The shape every built chain has: top named after the factory, hanging at the caller's
    // link 0, with the bottom below it; the bottom's link 1 is the bottom itself, so a visitor
    // passed along at the bottom turns round and goes up again. Returns the top: from here the
    // chain is no longer the two owners' but belongs to the caller of create, until its top
    // comes back to destroy (destroyChain).
    static Component* linkChain(const std::string& name, Component& caller, std::unique_ptr<Component> top,
                                std::unique_ptr<Component> bottom);
    // Deletes the bottom (the top's link 1, if any), then the top. The caller's link 0 is left.
    static void destroyChain(Component* top);

private:
    std::string name_;
};
