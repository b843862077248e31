#pragma once

#include "framework/PluginVisitor.h"

class ChannelReceiver;
class ReplyBudget;

// Travels down a pass chain that has not been opened yet to its agent and has it join the
// group: its socket is to be received by the group's one receiving thread, and what it keeps
// counts against the group's shared budget (none for a pass on its own).
class GroupJoinVisitor : public PluginVisitor {
public:
    GroupJoinVisitor(ChannelReceiver& receiver, ReplyBudget* budget) : receiver_(receiver), budget_(budget) {}
    void visitDiscoveryAgent(Component* component, Component* link0) override;

private:
    ChannelReceiver& receiver_;
    ReplyBudget* budget_;
};
