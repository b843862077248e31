#pragma once

#include <memory>

#include "discovery/OpenPass.h"

class Component;
class PassChain;

// The pass of a subnet-table target (a local subnet, a RemoteSubnets entry, a host the caller
// named): a "discovery" chain of its own, whose agent's socket the window's receiver reads.
class ChainPass : public OpenPass {
public:
    // An open chain; `owner` is the component it hangs from (the engine).
    ChainPass(std::unique_ptr<PassChain> chain, Component& owner);
    // Closes and destroys the chain if finish() did not.
    ~ChainPass() override;
    ChainPass(const ChainPass&) = delete;
    ChainPass& operator=(const ChainPass&) = delete;

    std::uint32_t sendQuery() override;
    // Closes the chain (its socket leaves the receiver), then its queued replies travel up the
    // chain as records to the owner, and the chain is destroyed.
    PassTally finish() override;

private:
    std::unique_ptr<PassChain> chain_;
    Component& owner_;
};
