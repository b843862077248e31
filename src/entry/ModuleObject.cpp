#include "entry/ModuleObject.h"

#include "entry/Singletons.h"

ModuleObject::ModuleObject() {
    discoveryEngine();
    configureEngine();
}

ModuleObject::~ModuleObject() { destroySingletons(); }
