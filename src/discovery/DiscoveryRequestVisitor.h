#pragma once

#include "framework/PluginVisitor.h"

// Has the protocol component of a pass send the discovery query; its result is the error code
// that the send left in the packet. Its trip ends at the protocol component.
class DiscoveryRequestVisitor : public PluginVisitor {
public:
    void visitNcf(Component* component, Component* link0) override;
};
