#pragma once

#include "discovery/PassTally.h"
#include "framework/PluginVisitor.h"

// Travels down a closed pass chain to its agent and has it send every queued reply up; on the
// way it reads what the agent kept and left out, for the search's report.
class ReplyCollectionVisitor : public PluginVisitor {
public:
    void visitDiscoveryAgent(Component* component, Component* link0) override;

    // What the agent had kept and dropped; its records are the engine's to count.
    const PassTally& tally() const { return tally_; }

private:
    PassTally tally_;
};
