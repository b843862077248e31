/*
 * Stores the text at construction for visitNcf to use later.
 */
#include "protocol/SetIpVisitor.h"

#include "protocol/NcfComponent.h"

SetIpVisitor::SetIpVisitor(const std::string& parameters) { setText(parameters); }

SetIpVisitor::~SetIpVisitor() = default;

void SetIpVisitor::visitNcf(Component* component, Component*) {
    // The static cast requires `component` to be an NcfComponent.
    setResult(static_cast<NcfComponent*>(component)->setIpConfiguration(getText()));
}
