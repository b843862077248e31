/*
 * Maps the plug-in's component kinds onto operations of the visitor itself, so a derived visitor
 * overrides the kinds it cares about and the rest pass along or end the trip.
 */
#include "framework/PluginVisitor.h"

PluginVisitor::PluginVisitor() = default;

PluginVisitor::~PluginVisitor() = default;

void PluginVisitor::visitNcf(Component* component, Component* link0) { visit1(component, link0); }

void PluginVisitor::visitDiscoveryAgent(Component* component, Component* link0) { visitVisitable(component, link0); }

void PluginVisitor::visit11(Component* component, Component* link0) { visitVisitable(component, link0); }

void PluginVisitor::visit12(Component* component, Component* link0) { visitVisitable(component, link0); }

void PluginVisitor::visitConfigureEngine(Component* component, Component* link0) { visitVisitable(component, link0); }

// A derived visitor that doesn't override this gets a plain PluginVisitor, without its own visit
// operations.
std::unique_ptr<PluginVisitor> PluginVisitor::create() const { return std::make_unique<PluginVisitor>(); }
