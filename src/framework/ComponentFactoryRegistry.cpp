/*
 * Routes the building and destroying of chains by name. create looks the factory up under the
 * requested name, and destroy finds it again under the name the component carries, so a chain's
 * top must bear the name its factory is registered under; linkChain sets that name. The registry
 * is itself a ComponentFactory, so callers can use it like a single factory.
 */
#include "framework/ComponentFactoryRegistry.h"

#include <vector>

#include "framework/Component.h"
#include "os/CriticalSectionLock.h"
#include "os/LazySingleton.h"

namespace {

LazySingleton<ComponentFactoryRegistry> theRegistry;

}  // namespace

ComponentFactoryRegistry::ComponentFactoryRegistry() = default;

ComponentFactoryRegistry::~ComponentFactoryRegistry() = default;

Component* ComponentFactoryRegistry::create(Component* caller, const std::string& name, const std::string& parameters) {
    ComponentFactory* factory = findFactory(name);
    return factory == nullptr ? nullptr : factory->create(caller, name, parameters);
}

void ComponentFactoryRegistry::destroy(Component* component) {
    if (component == nullptr) return;
    // A component renamed since it was built would reach another factory, or none, and then stay
    // undeleted.
    ComponentFactory* factory = findFactory(component->getName());
    if (factory != nullptr) factory->destroy(component);
}

std::string ComponentFactoryRegistry::getText() const {
    // The names are copied first, so no map iterator is held while a factory's getText runs; a
    // name that is gone by its turn is skipped.
    std::vector<std::string> names;
    for (const auto& entry : factories_) names.push_back(entry.first);
    for (const std::string& name : names) {
        const ComponentFactory* factory = findFactory(name);
        if (factory == nullptr) continue;
        std::string text = factory->getText();
        if (!text.empty()) return text;
    }
    return std::string();
}

void ComponentFactoryRegistry::registerFactory(ComponentFactory& factory) {
    CriticalSectionLock guard(creationLock());
    // The key is the factory's name at this moment. unregisterFactory erases by the name at its
    // own call, so the name must stay the same in between.
    factories_[factory.getName()] = &factory;
}

void ComponentFactoryRegistry::unregisterFactory(ComponentFactory& factory) { factories_.erase(factory.getName()); }

ComponentFactory* ComponentFactoryRegistry::findFactory(const std::string& name) const {
    const auto found = factories_.find(name);
    return found == factories_.end() ? nullptr : found->second;
}

ComponentFactoryRegistry* ComponentFactoryRegistry::getInstance() { return theRegistry.get(); }

ComponentFactoryRegistry* ComponentFactoryRegistry::existingInstance() {
    // get alone would create the registry, hence the test before it.
    return theRegistry.exists() ? theRegistry.get() : nullptr;
}

void ComponentFactoryRegistry::destroyInstance() { theRegistry.destroy(false); }

CriticalSection& ComponentFactoryRegistry::creationLock() { return theRegistry.section(); }
