/*
 * Forwards the visit to the agent's stopReceiving; the second argument is unused.
 */
#include "discovery/ReceiveStopVisitor.h"

#include "discovery/DiscoveryAgent.h"

void ReceiveStopVisitor::visitDiscoveryAgent(Component* component, Component*) {
    static_cast<DiscoveryAgent*>(component)->stopReceiving();
}
