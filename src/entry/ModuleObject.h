#pragma once
// Plug-in entry: the exported functions, the module object and the process-wide singletons.

// Constructing the module object creates the process-wide singletons in their fixed order;
// destroying it destroys them in theirs.
class ModuleObject {
public:
    ModuleObject();
    virtual ~ModuleObject();
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;
};
