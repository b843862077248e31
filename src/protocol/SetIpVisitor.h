#pragma once

#include <string>

#include "framework/PluginVisitor.h"

// Has the protocol component send the static address settings of its parameter text (kept as
// the visitor's text); the command's code is the result. The trip ends at the protocol component.
class SetIpVisitor : public PluginVisitor {
public:
    explicit SetIpVisitor(const std::string& parameters);
    ~SetIpVisitor() override;

    void visitNcf(Component* component, Component* link0) override;
};
