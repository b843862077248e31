/*
 * Hands a visitor this component and its link 0; whether the trip goes on is up to the visitor.
 */
#include "framework/VisitableComponent.h"

#include "framework/Visitor.h"

VisitableComponent::VisitableComponent() = default;

VisitableComponent::~VisitableComponent() = default;

void VisitableComponent::accept(Visitor& visitor) { visitor.visitVisitable(this, getLink(0)); }
