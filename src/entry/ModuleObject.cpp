#include "entry/ModuleObject.h"

#include "discovery/DiscoveryFactory.h"
#include "entry/Singletons.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/ServiceRegistry.h"
#include "protocol/ConfigurationFactory.h"
#include "protocol/HostConfigEntry.h"
#include "protocol/NetworkScanEntry.h"

// Each registry is created before the entries and factories that register in it; a singleton
// that an earlier call already created on first use stays as it is.
ModuleObject::ModuleObject() {
    ServiceRegistry::getInstance();
    HostConfigEntry::getInstance();
    NetworkScanEntry::getInstance();
    ComponentFactoryRegistry::getInstance();
    DiscoveryFactory::getInstance();
    ConfigurationFactory::getInstance();
    discoveryEngine();
    configureEngine();
}

ModuleObject::~ModuleObject() { destroySingletons(); }
