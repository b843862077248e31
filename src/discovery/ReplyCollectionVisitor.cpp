/*
 * Makes the visited agent pass on its queued replies through collectReplies.
 */
#include "discovery/ReplyCollectionVisitor.h"

#include "discovery/DiscoveryAgent.h"

void ReplyCollectionVisitor::visitDiscoveryAgent(Component* component, Component*) {
    static_cast<DiscoveryAgent*>(component)->collectReplies();
}
