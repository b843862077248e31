#include "discovery/ReplyCollectionVisitor.h"

#include "discovery/DiscoveryAgent.h"

void ReplyCollectionVisitor::visitDiscoveryAgent(Component* component, Component*) {
    DiscoveryAgent* agent = static_cast<DiscoveryAgent*>(component);
    tally_.replies = agent->queuedReplies();
    agent->collectReplies();
    // Complete once the replies are collected: the adapter limit is applied as they travel up.
    const PassCounts counts = agent->passCounts();
    tally_.junk = counts.junk;
    tally_.refused = counts.refused;
    tally_.displaced = counts.displaced;
    tally_.overAdapters = counts.overAdapterLimit;
}
