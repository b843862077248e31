#pragma once

#include "framework/PluginVisitor.h"

// Travels down an open pass chain to its agent and has it stop receiving, without waiting for
// its thread: a group of passes stops every receiving thread first and then joins them, so
// that the threads end side by side.
class ReceiveStopVisitor : public PluginVisitor {
public:
    void visitDiscoveryAgent(Component* component, Component* link0) override;
};
