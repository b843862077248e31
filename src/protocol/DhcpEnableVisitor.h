#pragma once

#include "framework/PluginVisitor.h"

// Has the protocol component switch its adapter to DHCP; the command's code is the result.
// The trip ends at the protocol component.
class DhcpEnableVisitor : public PluginVisitor {
public:
    DhcpEnableVisitor();
    ~DhcpEnableVisitor() override;

    void visitNcf(Component* component, Component* link0) override;
};
