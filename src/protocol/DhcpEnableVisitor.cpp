/*
 * Passes the code of enableDhcp() to setResult(); the unchecked cast requires an NcfComponent.
 */
#include "protocol/DhcpEnableVisitor.h"

#include "protocol/NcfComponent.h"

DhcpEnableVisitor::DhcpEnableVisitor() = default;

DhcpEnableVisitor::~DhcpEnableVisitor() = default;

void DhcpEnableVisitor::visitNcf(Component* component, Component*) {
    setResult(static_cast<NcfComponent*>(component)->enableDhcp());
}
