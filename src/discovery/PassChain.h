#pragma once

#include "framework/ChainReturn.h"

class Component;
class ComponentFactoryRegistry;
class Visitor;

// The chain of one pass: closed if it was opened and destroyed by its factory when the pass
// ends, also when an exception leaves the pass half way.
class PassChain {
public:
    // A chain that the registry's create built (not null).
    PassChain(ComponentFactoryRegistry& registry, Component* top);
    // A chain of a factory's build (not empty).
    explicit PassChain(OwnedChain chain);
    ~PassChain();
    PassChain(const PassChain&) = delete;
    PassChain& operator=(const PassChain&) = delete;

    // True when the chain is open: its agent has a socket that a receiving thread will read.
    bool open();
    void close();
    void send(Visitor& visitor, Component& sender);

private:
    OwnedChain chain_;
    bool open_;
};
