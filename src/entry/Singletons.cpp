#include "entry/Singletons.h"

#include "configure/ConfigureEngine.h"
#include "discovery/DiscoveryEngine.h"
#include "os/LazySingleton.h"
#include "entry/ModuleObject.h"
#include "os/CriticalSection.h"

namespace {

// Constructed with the library's static objects, destroyed when it is unloaded.
CriticalSection theApiLock;
HMODULE theModuleHandle = nullptr;

LazySingleton<ModuleObject> theModuleObject;
LazySingleton<DiscoveryEngine> theDiscoveryEngine;
LazySingleton<ConfigureEngine> theConfigureEngine;

}  // namespace

ModuleObject* moduleObject() { return theModuleObject.get(); }
DiscoveryEngine* discoveryEngine() { return theDiscoveryEngine.get(); }
ConfigureEngine* configureEngine() { return theConfigureEngine.get(); }

void destroyModuleObject() { theModuleObject.destroy(); }

void destroySingletons() {
    theConfigureEngine.destroy();
    theDiscoveryEngine.destroy();
}

CriticalSection& apiLock() { return theApiLock; }

HMODULE moduleHandle() { return theModuleHandle; }
void setModuleHandle(HMODULE module) { theModuleHandle = module; }
