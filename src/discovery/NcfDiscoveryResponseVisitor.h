#pragma once

#include <cstdint>

#include "framework/PluginVisitor.h"

class ByteBuffer;
class SenderAdapterLimit;

// Carries one received datagram of a pass up the chain. At the protocol component it becomes
// the answering adapter's records (one per port, each ending with the pass's SUBNETADDRESS and
// BROADCASTADDRESS), which it then carries on to the engine, but for the records of adapters
// beyond the limit of the datagram's sender, when the pass keeps one.
class NcfDiscoveryResponseVisitor : public PluginVisitor {
public:
    // `datagram` is attached as the visitor's data, not owned; so is `limit`, which may be null
    // (no limit). Addresses in host order.
    NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet, std::uint32_t broadcast,
                                std::uint32_t sender = 0, SenderAdapterLimit* limit = nullptr);
    ~NcfDiscoveryResponseVisitor() override;

    void visitNcf(Component* component, Component* link0) override;

private:
    std::uint32_t subnet_;
    std::uint32_t broadcast_;
    std::uint32_t sender_;
    SenderAdapterLimit* limit_;
};
