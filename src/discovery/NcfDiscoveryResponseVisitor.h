#pragma once

#include <cstdint>

#include "framework/PluginVisitor.h"

class ByteBuffer;

// Carries one received datagram of a pass up the chain. At the protocol component it becomes
// the answering adapter's records (one per port, each ending with the pass's SUBNETADDRESS and
// BROADCASTADDRESS), which it then carries on to the engine.
class NcfDiscoveryResponseVisitor : public PluginVisitor {
public:
    // `datagram` is attached as the visitor's data, not owned. Addresses in host order.
    NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet, std::uint32_t broadcast);
    ~NcfDiscoveryResponseVisitor() override;

    void visitNcf(Component* component, Component* link0) override;

private:
    std::uint32_t subnet_;
    std::uint32_t broadcast_;
};
