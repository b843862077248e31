/*
 * Stores what sendQuery returns as the visitor's result and visits nothing further.
 */
#include "discovery/DiscoveryRequestVisitor.h"

#include "protocol/NcfComponent.h"

void DiscoveryRequestVisitor::visitNcf(Component* component, Component*) {
    setResult(static_cast<NcfComponent*>(component)->sendQuery());
}
