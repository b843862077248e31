#include "discovery/PassChain.h"

#include <utility>

#include "framework/Component.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/ComponentLifecycle.h"
#include "framework/Visitor.h"

PassChain::PassChain(ComponentFactoryRegistry& registry, Component* top)
    : chain_(top, ChainReturn(registry)), open_(false) {}

PassChain::PassChain(OwnedChain chain) : chain_(std::move(chain)), open_(false) {}

// Closed first; the chain then goes back to its factory.
PassChain::~PassChain() { close(); }

bool PassChain::open() {
    // Open only once the open succeeded: a component whose open failed has closed what it had
    // opened itself and counts no open, so a close would take it below zero.
    open_ = openComponent(*chain_) == 0;
    return open_;
}

void PassChain::close() {
    if (!open_) return;
    open_ = false;
    closeComponent(*chain_);
}

void PassChain::send(Visitor& visitor, Component& sender) {
    visitor.setPrevious(&sender);
    chain_->accept(visitor);
}
