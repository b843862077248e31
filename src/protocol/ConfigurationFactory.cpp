#include "protocol/ConfigurationFactory.h"

#include <memory>
#include <utility>

#include "discovery/ConfigurationAgent.h"
#include "framework/ComponentFactoryRegistry.h"
#include "net/Exception.h"
#include "os/LazySingleton.h"
#include "protocol/NcfComponent.h"

namespace {

LazySingleton<ConfigurationFactory> theFactory;

}  // namespace

ConfigurationFactory::ConfigurationFactory() {
    if (ComponentFactoryRegistry* registry = ComponentFactoryRegistry::getInstance()) registry->registerFactory(*this);
}

ConfigurationFactory::~ConfigurationFactory() {
    if (ComponentFactoryRegistry* registry = ComponentFactoryRegistry::existingInstance()) {
        registry->unregisterFactory(*this);
    }
}

Component* ConfigurationFactory::create(Component* caller, const std::string&, const std::string& record) {
    if (caller == nullptr) return nullptr;
    try {
        auto top = std::make_unique<NcfComponent>(record);
        std::unique_ptr<Component> bottom(createAgent(record));
        if (!bottom) return nullptr;
        return linkChain(getName(), *caller, std::move(top), std::move(bottom));
    } catch (const Exception&) {
        return nullptr;
    }
}

void ConfigurationFactory::destroy(Component* component) { destroyChain(component); }

std::string ConfigurationFactory::getName() const { return "configuration"; }

Component* ConfigurationFactory::createAgent(const std::string& record) { return new ConfigurationAgent(record); }

ConfigurationFactory* ConfigurationFactory::getInstance() { return theFactory.get(); }

bool ConfigurationFactory::exists() { return theFactory.exists(); }

void ConfigurationFactory::destroyInstance() { theFactory.destroy(); }
