#pragma once

#include <string>

class Component;

// Builds and destroys a component chain for one name. The plain factory is the "default"
// one: it builds nothing and hands out the process-wide NullComponent.
class ComponentFactory {
public:
    ComponentFactory();
    virtual ~ComponentFactory();
    ComponentFactory(const ComponentFactory&) = delete;
    ComponentFactory& operator=(const ComponentFactory&) = delete;

    // The chain's upper component under `caller`, or null. The chain belongs to whoever called
    // create until it hands the upper component back to destroy.
    virtual Component* create(Component* caller, const std::string& name, const std::string& parameters);
    virtual void destroy(Component* component);
    virtual std::string getText() const;
    virtual std::string getName() const;
    virtual void setName(const std::string& name);

protected:
    // The shape every built chain has: top named after the factory, hanging at the caller's
    // link 0, with the bottom below it; the bottom's link 1 is the bottom itself, so a visitor
    // passed along at the bottom turns round and goes up again.
    static void linkChain(const std::string& name, Component& caller, Component& top, Component& bottom);
    // Deletes the bottom (the top's link 1, if any), then the top. The caller's link 0 is left.
    static void destroyChain(Component* top);

private:
    std::string name_;
};
