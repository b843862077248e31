#include "discovery/DiscoveryFactory.h"

#include <memory>
#include <utility>

#include "discovery/DiscoveryAgent.h"
#include "framework/ComponentFactoryRegistry.h"
#include "net/Exception.h"
#include "os/LazySingleton.h"
#include "protocol/NcfComponent.h"

namespace {

LazySingleton<DiscoveryFactory> theFactory;

}  // namespace

DiscoveryFactory::DiscoveryFactory() {
    if (ComponentFactoryRegistry* registry = ComponentFactoryRegistry::getInstance()) registry->registerFactory(*this);
}

DiscoveryFactory::~DiscoveryFactory() {
    if (ComponentFactoryRegistry* registry = ComponentFactoryRegistry::existingInstance()) {
        registry->unregisterFactory(*this);
    }
}

Component* DiscoveryFactory::create(Component* owner, const std::string&, const std::string& parameters) {
    if (owner == nullptr) return nullptr;
    try {
        auto top = std::make_unique<NcfComponent>();
        auto bottom = std::make_unique<DiscoveryAgent>(parameters);
        return linkChain(getName(), *owner, std::move(top), std::move(bottom));
    } catch (const Exception&) {
        return nullptr;
    }
}

void DiscoveryFactory::destroy(Component* component) { destroyChain(component); }

std::string DiscoveryFactory::getName() const { return "discovery"; }

DiscoveryFactory* DiscoveryFactory::getInstance() { return theFactory.get(); }

bool DiscoveryFactory::exists() { return theFactory.exists(); }

void DiscoveryFactory::destroyInstance() { theFactory.destroy(); }
