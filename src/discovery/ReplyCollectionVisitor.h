#pragma once

#include "framework/PluginVisitor.h"

// Travels down a closed pass chain to its agent and has it send every queued reply up.
class ReplyCollectionVisitor : public PluginVisitor {
public:
    void visitDiscoveryAgent(Component* component, Component* link0) override;
};
