#include "discovery/PassChain.h"

#include "framework/Component.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/ComponentLifecycle.h"
#include "framework/Visitor.h"

PassChain::PassChain(ComponentFactoryRegistry& registry, Component* top) : registry_(registry), top_(top), open_(false) {}

PassChain::~PassChain() {
    close();
    registry_.destroy(top_);
}

bool PassChain::open() {
    // Open only once the open succeeded: a component whose open failed has closed what it had
    // opened itself and counts no open, so a close would take it below zero.
    open_ = openComponent(*top_) == 0;
    return open_;
}

void PassChain::close() {
    if (!open_) return;
    open_ = false;
    closeComponent(*top_);
}

void PassChain::send(Visitor& visitor, Component& sender) {
    visitor.setPrevious(&sender);
    top_->accept(visitor);
}
