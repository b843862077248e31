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
    // Marked open first: an open that fails half way still has its close.
    open_ = true;
    return openComponent(*top_) == 0;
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
