#pragma once

#include <memory>

class Component;
class ComponentFactory;

// The deleter of a chain that a factory built: hands the chain's top back to that factory's
// destroy, which deletes what it built. A chain held by an OwnedChain therefore goes back on
// every way out of its holder's scope, an exception's too, and never by a plain delete.
class ChainReturn {
public:
    // For an empty OwnedChain; returns nothing anywhere.
    ChainReturn() noexcept = default;
    explicit ChainReturn(ComponentFactory& factory) noexcept : factory_(&factory) {}

    void operator()(Component* top) const noexcept;

    // The factory the chain goes back to (the registry for a chain built through it, which
    // hands it on to the factory registered under the chain's name).
    ComponentFactory* factory() const noexcept { return factory_; }

private:
    ComponentFactory* factory_ = nullptr;
};

// A chain, owned by its top, that goes back to its factory when let go.
using OwnedChain = std::unique_ptr<Component, ChainReturn>;
