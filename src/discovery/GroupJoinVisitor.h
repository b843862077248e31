#pragma once

#include "framework/PluginVisitor.h"

class ChannelReceiver;
class ReplyBudget;

// Travels down a pass chain that has not been opened yet to its agent and has it join the run:
// its socket is to be received by the run's one receiving thread, and what it keeps counts
// against the window's shared budget (none for passes one after another).
class GroupJoinVisitor : public PluginVisitor {
public:
    GroupJoinVisitor(ChannelReceiver& receiver, ReplyBudget* budget) : receiver_(receiver), budget_(budget) {}
    void visitDiscoveryAgent(Component* component, Component* link0) override;

private:
    ChannelReceiver& receiver_;
    ReplyBudget* budget_;
};
