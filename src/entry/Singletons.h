#pragma once
// Accessors of the process-wide objects. Each creates its object on first use; one that cannot
// be created raises std::bad_alloc and stays uncreated.

#include <windows.h>

class ConfigureEngine;
class CriticalSection;
class DiscoveryEngine;
class ModuleObject;

ModuleObject* moduleObject();
DiscoveryEngine* discoveryEngine();
ConfigureEngine* configureEngine();

// Runs the destruction sequence of Uninitialize: the module object, if it exists, and with it
// the singletons; then clears the module flag.
void destroyModuleObject();
void destroySingletons();

// The lock that serialises Discover, Enumerate, Configure and RegisterRemoteSubnets.
CriticalSection& apiLock();

// The instance handle given to the library's entry point.
HMODULE moduleHandle();
void setModuleHandle(HMODULE module);
