#include "entry/ModuleObject.h"

#include "discovery/DiscoveryFactory.h"
#include "entry/RequireMade.h"
#include "entry/Singletons.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/ServiceRegistry.h"
#include "protocol/ConfigurationFactory.h"
#include "protocol/HostConfigEntry.h"
#include "protocol/NetworkScanEntry.h"

// Each registry is created before the entries and factories that register in it; a singleton
// that an earlier call already created on first use stays as it is.
// One that cannot be made ends the construction as out of memory (requireMade).
ModuleObject::ModuleObject() {
    requireMade(ServiceRegistry::getInstance(), &ServiceRegistry::destroyInstance);
    requireMade(HostConfigEntry::getInstance(), &HostConfigEntry::destroyInstance);
    requireMade(NetworkScanEntry::getInstance(), &NetworkScanEntry::destroyInstance);
    requireMade(ComponentFactoryRegistry::getInstance(), &ComponentFactoryRegistry::destroyInstance);
    requireMade(DiscoveryFactory::getInstance(), &DiscoveryFactory::destroyInstance);
    requireMade(ConfigurationFactory::getInstance(), &ConfigurationFactory::destroyInstance);
    discoveryEngine();
    configureEngine();
}

ModuleObject::~ModuleObject() { destroySingletons(); }
