#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/PluginVisitor.h"
#include "protocol/DnsReply.h"

class ByteBuffer;

// Carries one received datagram of a pass up the chain. At the protocol component it becomes
// the answering adapter's records (one per port, each ending with the pass's SUBNETADDRESS and
// BROADCASTADDRESS), which it then carries on to the engine, each with its key.
class NcfDiscoveryResponseVisitor : public PluginVisitor {
public:
    // `datagram` is attached as the visitor's data, not owned. Addresses in host order.
    // `found`: the search for the services' answers made when the datagram arrived, if any.
    NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet, std::uint32_t broadcast,
                                const ServiceAnswers* found = nullptr);
    ~NcfDiscoveryResponseVisitor() override;

    void visitNcf(Component* component, Component* link0) override;

    // The key of each record of texts(), in the same order (recordKey of its MACUAA and
    // ADAPTERPORT values), as the builder knew them.
    std::vector<std::string>& keys() { return keys_; }

private:
    std::uint32_t subnet_;
    std::uint32_t broadcast_;
    bool searched_;
    ServiceAnswers found_;
    std::vector<std::string> keys_;
};
