#include "entry/Singletons.h"

#include "configure/ConfigureEngine.h"
#include "discovery/DiscoveryEngine.h"
#include "discovery/DiscoveryFactory.h"
#include "os/LazySingleton.h"
#include "entry/ModuleObject.h"
#include "entry/RequireMade.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/ServiceRegistry.h"
#include "os/CriticalSection.h"
#include "protocol/ConfigurationFactory.h"
#include "protocol/HostConfigEntry.h"
#include "protocol/NetworkScanEntry.h"

namespace {

// Constructed with the library's static objects, destroyed when it is unloaded.
CriticalSection theApiLock;
HMODULE theModuleHandle = nullptr;

LazySingleton<ModuleObject> theModuleObject;

}  // namespace

ModuleObject* moduleObject() { return requireMade(theModuleObject.get(), [] { theModuleObject.destroy(); }); }
DiscoveryEngine* discoveryEngine() {
    return requireMade(DiscoveryEngine::getInstance(), &DiscoveryEngine::destroyInstance);
}
ConfigureEngine* configureEngine() {
    return requireMade(ConfigureEngine::getInstance(), &ConfigureEngine::destroyInstance);
}

void destroyModuleObject() { theModuleObject.destroy(); }

// Entries go before their registry, each unregistering its label; the factory registry goes
// last and, unlike the others, without taking its creation lock.
void destroySingletons() {
    NetworkScanEntry::destroyInstance();
    HostConfigEntry::destroyInstance();
    ServiceRegistry::destroyInstance();
    ConfigureEngine::destroyInstance();
    DiscoveryEngine::destroyInstance();
    ConfigurationFactory::destroyInstance();
    DiscoveryFactory::destroyInstance();
    ComponentFactoryRegistry::destroyInstance();
}

CriticalSection& apiLock() { return theApiLock; }

HMODULE moduleHandle() { return theModuleHandle; }
void setModuleHandle(HMODULE module) { theModuleHandle = module; }
