#pragma once
// Constructing the module object creates the process-wide singletons in their fixed order;
// destroying it destroys them in theirs.
class ModuleObject {
public:
    ModuleObject();
    virtual ~ModuleObject();
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;
};
