#include "discovery/ReplyCollectionVisitor.h"

#include "discovery/DiscoveryAgent.h"

void ReplyCollectionVisitor::visitDiscoveryAgent(Component* component, Component*) {
    DiscoveryAgent* agent = static_cast<DiscoveryAgent*>(component);
    tally_.replies = agent->queuedReplies();
    agent->collectReplies();
    // The pass's bounds: its queue's count and bytes, and the group's shared budget.
    tally_.overBounds = agent->droppedReplies();
}
