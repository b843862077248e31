/*
 * Hands the agent the receiver and budget given to the constructor.
 */
#include "discovery/GroupJoinVisitor.h"

#include "discovery/DiscoveryAgent.h"

void GroupJoinVisitor::visitDiscoveryAgent(Component* component, Component*) {
    static_cast<DiscoveryAgent*>(component)->joinGroup(receiver_, budget_);
}
